#pragma once

#include "item/MaterialPreset.h"

#include <QVector3D>

// What the window and the thumbnailer draw alike, so a thumbnail looks like the window.

// The material the window starts with, which thumbnails show.
constexpr Material startMaterial = Material::Perl;

// The window's perspective: how near to the eye it draws, and how far its picture reaches on
// either side of the view axis across the width, per unit of depth.
constexpr double viewNear = 0.2;
constexpr float viewSlope = 0.5f;
// Fitting the view to a model puts every point within nine tenths of that.
constexpr float fitSlope = viewSlope * 0.9f;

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

// The light every face gets besides the lights: OpenGL's default.
constexpr float sceneAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
