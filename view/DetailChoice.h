#pragma once

#include <QtGlobal>
#include <cstddef>

// Whether a model is drawn simplified while the view moves, and how far, chosen from the time
// its frames take when drawn in full: a model whose full frame is quick is always drawn in
// full, so small parts never change; a slower one gets a copy sized so that a moving frame
// takes about the budget, as the renderer at hand draws it.
class DetailChoice
{
public:
    // What the model's part of a moving frame may take.
    static constexpr double budgetMilliseconds = 20.0;
    // The copy's triangles per model triangle at most: its arrays then take at most about a
    // tenth of the memory the model's do.
    static constexpr size_t shareOfModel = 8;

    // A full frame this long or longer is slow; a model of fewer triangles is never
    // simplified, however slow its frames.
    void setLimits(double slowMilliseconds, size_t fewestTriangles)
    {
        slow = slowMilliseconds;
        fewest = fewestTriangles;
    }

    // Whether frames of the model at revision, of triangles, are still to be timed.
    bool wantsFrames(quint64 revision, size_t triangles) const
    {
        return triangles > 0 && triangles >= fewest && !(revision == asked && asked != 0);
    }
    // A full frame of that model took milliseconds, with nothing to fill first. How many
    // triangles the copy should have, once for a revision; 0 while none is wanted.
    size_t fullFrame(quint64 revision, size_t triangles, double milliseconds);
    // The copy asked for is not coming; the next slow frame asks again.
    void forget() { asked = 0; }

private:
    double slow = 30.0;
    size_t fewest = 100000;
    quint64 asked = 0;
};
