#pragma once

#include <QVector3D>

// What the window and the thumbnailer draw alike, so a thumbnail looks like the window.

// The isometric view's camera axes in model space, towards the eye and rightwards: it sees
// the front, the right and the top.
QVector3D isometricBackward();
QVector3D isometricRight();

// A directional light as OpenGL takes it, in eye space: the direction towards the light (w 0)
// and its colours.
struct SceneLight
{
    float towards[4];
    float diffuse[4];
    float specular[4];
};

// Without studio light: a white headlight along the view axis.
extern const SceneLight headlight;
// With it: a key light from above and to the left, and a weaker fill from the right that
// brightens the shadowed side without a second highlight.
extern const SceneLight studioKey;
extern const SceneLight studioFill;

// The light every face gets besides the lights: OpenGL's default, which the window keeps.
constexpr float sceneAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
