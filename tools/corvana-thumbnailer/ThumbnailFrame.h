#pragma once

#include <QSize>
#include <QVector3D>

class FileStl;

// What a thumbnail's camera sees: the model from the isometric direction, in perspective as
// the window shows it, through a window that just holds the model with a margin around it.
struct ThumbnailFrame
{
    // The camera looks at the middle of the model's box; the axes are in model space.
    QVector3D centre;
    QVector3D backward;
    QVector3D right;
    QVector3D up;
    // Of the eye from the centre.
    float distance = 0.0f;
    // The window on the plane one unit in front of the eye, in camera coordinates (x right,
    // y up): its top left corner and its size.
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
    // The picture: size pixels on its longer side.
    QSize pixels;

    // Where v lies on the plane one unit in front of the eye, in camera coordinates, and one
    // over its distance in front of the eye. Inline and in single precision, as it runs for
    // every corner of millions of triangles, and the same for the frame and the drawing.
    void project(const QVector3D &v, float &x, float &y, float &inverseDepth) const
    {
        const float px = v.x() - centre.x(), py = v.y() - centre.y(), pz = v.z() - centre.z();
        inverseDepth =
            1.0f / (distance - (px * backward.x() + py * backward.y() + pz * backward.z()));
        x = (px * right.x() + py * right.y() + pz * right.z()) * inverseDepth;
        y = (px * up.x() + py * up.y() + pz * up.z()) * inverseDepth;
    }
};

// The frame of a picture of the model size pixels on its longer side. False when the model has
// nothing to show: no triangles, no corner with finite coordinates, or no extent across the
// view. A corner with a coordinate that is not finite has no place in the picture.
[[nodiscard]] bool frameModel(const FileStl &model, int size, ThumbnailFrame *frame);
