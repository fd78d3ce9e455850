#pragma once

#include "tests/StlFixture.h"

#include <QString>
#include <QVector3D>
#include <cmath>
#include <limits>
#include <vector>

// Generated meshes for tests and benchmarks, with vertices shared bit for bit between
// neighbouring facets, and their STL form through the one fixture writer.
namespace fixtures {

struct Facet
{
    QVector3D normal;
    QVector3D a, b, c;
};
using Mesh = std::vector<Facet>;

inline Facet facet(const QVector3D &a, const QVector3D &b, const QVector3D &c)
{
    return {QVector3D::crossProduct(b - a, c - a).normalized(), a, b, c};
}

// A torus about the z axis from an nu x nv grid of shared vertices, 2·nu·nv facets wound
// counter-clockwise seen from outside.
inline Mesh torus(int nu, int nv, float major = 2.0f, float minor = 0.5f)
{
    std::vector<QVector3D> grid(size_t(nu) * size_t(nv));
    for (int i = 0; i < nu; ++i) {
        const double u = 2.0 * M_PI * i / nu;
        for (int j = 0; j < nv; ++j) {
            const double v = 2.0 * M_PI * j / nv;
            const double ring = major + minor * std::cos(v);
            grid[size_t(i) * size_t(nv) + size_t(j)] = QVector3D(
                float(ring * std::cos(u)), float(ring * std::sin(u)), float(minor * std::sin(v)));
        }
    }
    const auto at = [&](int i, int j) {
        return grid[size_t(i % nu) * size_t(nv) + size_t(j % nv)];
    };
    Mesh mesh;
    mesh.reserve(size_t(2) * size_t(nu) * size_t(nv));
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            mesh.push_back(facet(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
            mesh.push_back(facet(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
        }
    }
    return mesh;
}

// The side of a cylinder about the z axis from height 0 to height, divided only around into
// 2·around facets: every facet is a sliver as tall as the model.
inline Mesh cylinder(int around, float radius, float height)
{
    const auto ring = [around, radius](int i, float z) {
        const double a = 2.0 * M_PI * (i % around) / around;
        return QVector3D(float(radius * std::cos(a)), float(radius * std::sin(a)), z);
    };
    Mesh mesh;
    mesh.reserve(size_t(2) * size_t(around));
    for (int i = 0; i < around; ++i) {
        mesh.push_back(facet(ring(i, 0), ring(i + 1, 0), ring(i + 1, height)));
        mesh.push_back(facet(ring(i, 0), ring(i + 1, height), ring(i, height)));
    }
    return mesh;
}

// count copies of shell one after the other, all in one place.
inline Mesh copies(const Mesh &shell, size_t count)
{
    Mesh mesh;
    mesh.reserve(shell.size() * count);
    for (size_t i = 0; i < count; ++i)
        mesh.insert(mesh.end(), shell.begin(), shell.end());
    return mesh;
}

// Splits every facet into four at its edge midpoints; a midpoint comes out the same from
// both facets of an edge because float addition commutes.
inline Mesh subdivide(const Mesh &mesh)
{
    Mesh out;
    out.reserve(mesh.size() * 4);
    for (const Facet &f : mesh) {
        const QVector3D ab = (f.a + f.b) * 0.5f;
        const QVector3D bc = (f.b + f.c) * 0.5f;
        const QVector3D ca = (f.c + f.a) * 0.5f;
        out.push_back({f.normal, f.a, ab, ca});
        out.push_back({f.normal, ab, f.b, bc});
        out.push_back({f.normal, ca, bc, f.c});
        out.push_back({f.normal, ab, bc, ca});
    }
    return out;
}

// The unit cube from (0, 0, 0) to (1, 1, 1), two facets per side, outward and
// counter-clockwise.
inline Mesh cube()
{
    const auto p = [](int x, int y, int z) { return QVector3D(float(x), float(y), float(z)); };
    const auto side = [&](Mesh &m, QVector3D a, QVector3D b, QVector3D c, QVector3D d) {
        m.push_back(facet(a, b, c));
        m.push_back(facet(a, c, d));
    };
    Mesh m;
    side(m, p(0, 0, 0), p(0, 1, 0), p(1, 1, 0), p(1, 0, 0)); // bottom
    side(m, p(0, 0, 1), p(1, 0, 1), p(1, 1, 1), p(0, 1, 1)); // top
    side(m, p(0, 0, 0), p(1, 0, 0), p(1, 0, 1), p(0, 0, 1)); // front
    side(m, p(0, 1, 0), p(0, 1, 1), p(1, 1, 1), p(1, 1, 0)); // back
    side(m, p(0, 0, 0), p(0, 0, 1), p(0, 1, 1), p(0, 1, 0)); // left
    side(m, p(1, 0, 0), p(1, 1, 0), p(1, 1, 1), p(1, 0, 1)); // right
    return m;
}

inline Mesh reversed(Mesh mesh)
{
    for (Facet &f : mesh) {
        std::swap(f.b, f.c);
        f.normal = -f.normal;
    }
    return mesh;
}

// Binary STL: the header text, the count field and attribute word i = i + 1.
inline StlFixture::Image stlImage(const Mesh &mesh, const QByteArray &header = "generated")
{
    StlFixture::Image image(qint64(mesh.size()), header);
    for (size_t i = 0; i < mesh.size(); ++i)
        image.add(mesh[i].normal, mesh[i].a, mesh[i].b, mesh[i].c, quint16(i + 1));
    return image;
}

inline QByteArray toStl(const Mesh &mesh, const QByteArray &header = "generated")
{
    return stlImage(mesh, header).bytes();
}

inline bool writeStl(const QString &fileName, const Mesh &mesh)
{
    return stlImage(mesh).write(fileName);
}

// The facets in the form the ASCII writer takes.
inline QVector<StlFixture::Facet> stlFacets(const Mesh &mesh)
{
    QVector<StlFixture::Facet> facets;
    facets.reserve(int(mesh.size()));
    for (const Facet &f : mesh)
        facets.append({f.a, f.b, f.c, f.normal, 0});
    return facets;
}

} // namespace fixtures

namespace fixtures {

// Facets that trip up point matching and plane cuts: chains of points 0.6e-5 apart,
// repeated and reversed facets, NaN (repeated bit for bit), infinite and huge coordinates, signed
// zeros, a degenerate facet, vertices exactly on the heights 0.25, 0.5 and 0.75.
inline Mesh awkward()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Mesh m;
    for (int i = 0; i < 40; ++i) {
        const float x = 0.6e-5f * float(i);
        m.push_back(
            facet(QVector3D(x, 0, 0), QVector3D(x + 0.6e-5f, 1, 0.5f), QVector3D(x, 0.6e-5f, 1)));
    }
    m.push_back(facet(QVector3D(0, 0, 0.5f), QVector3D(1, 0, 0), QVector3D(1, 1, 1)));
    m.push_back(facet(QVector3D(1, 0, 0), QVector3D(0, 0, 0.5f), QVector3D(1, 1, 1)));
    m.push_back(m.back());
    m.push_back(facet(QVector3D(0.5f, 0.5f, 0.25f), QVector3D(0.5f, 0.5f, 0.25f),
                      QVector3D(0.5f, 0.5f, 0.25f)));
    m.push_back(facet(QVector3D(2, 0, 0.75f), QVector3D(3, 0, 0.5f), QVector3D(2, 1, 1)));
    m.push_back(facet(QVector3D(3, 0, 0.2f), QVector3D(2, 0, 0.75f), QVector3D(2, 1, 0.9f)));
    m.push_back({QVector3D(0, 0, 1), QVector3D(nan, 0, 0.1f), QVector3D(1, nan, 0.9f),
                 QVector3D(0, 0, 0.4f)});
    m.push_back(m.back());
    m.push_back(
        {QVector3D(0, 0, 1), QVector3D(0, 0, nan), QVector3D(1, 0, 0.9f), QVector3D(0, 1, 0.1f)});
    m.push_back({QVector3D(0, 0, 1), QVector3D(inf, 0, 0.3f), QVector3D(1, -inf, 0.6f),
                 QVector3D(0, 0, 0.2f)});
    m.push_back({QVector3D(0, 0, 1), QVector3D(1e30f, 0, 0.3f), QVector3D(1e30f, 1e30f, 0.6f),
                 QVector3D(-1e30f, 0, 0.2f)});
    m.push_back({QVector3D(0, 0, 1), QVector3D(1e30f, 0, 0.3f), QVector3D(1e30f, 1e30f, 0.6f),
                 QVector3D(-1e30f, 0, 0.2f)});
    m.push_back({QVector3D(0, 0, 1), QVector3D(-0.0f, 0, 0.1f), QVector3D(0.0f, -0.0f, 0.9f),
                 QVector3D(0.0f, 0.0f, 0.0f)});
    return m;
}

} // namespace fixtures
