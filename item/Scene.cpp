/*
 * Defines the isometric camera axes, scaled to length one, and the directional lights that Scene.h
 * declares.
 */
#include "item/Scene.h"

QVector3D isometricBackward()
{
    return QVector3D(1.0f, -1.0f, 1.0f).normalized();
}

QVector3D isometricRight()
{
    // At right angles to isometricBackward: 1 * 1 - 1 * 1 + 1 * 0 is 0.
    return QVector3D(1.0f, 1.0f, 0.0f).normalized();
}

const SceneLight headlight = {
    {0.0f, 0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
const SceneLight studioKey = {
    {-0.6f, 0.6f, 0.5f, 0.0f}, {0.75f, 0.75f, 0.75f, 1.0f}, {0.4f, 0.4f, 0.4f, 1.0f}};
const SceneLight studioFill = {
    {0.8f, 0.0f, 0.6f, 0.0f}, {0.25f, 0.25f, 0.25f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
