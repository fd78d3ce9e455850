#include "tools/corvana-info/InfoReport.h"

#include "model/FileStl.h"
#include "model/MeshCheck.h"
#include "model/TextEscape.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sys/stat.h>

namespace {

QJsonArray jsonVector(const QVector3D &v)
{
    return {jsonNumber(v.x()), jsonNumber(v.y()), jsonNumber(v.z())};
}

// Where no corner has a finite coordinate on an axis (on every axis, where there is no
// corner), the model's bounds there are only where the search for them began: no figures.
QJsonArray boxVector(const FileStl &model, QVector3D v)
{
    for (int c = 0; c < 3; ++c) {
        if (model.minimum()[c] > model.maximum()[c])
            v[c] = std::numeric_limits<float>::quiet_NaN();
    }
    return jsonVector(v);
}

// The same for the distances from the centre, which no corner may have given.
QJsonValue radius(const FileStl &model, float r)
{
    return jsonNumber(
        model.radiusMin() <= model.radiusMax() ? r : std::numeric_limits<float>::quiet_NaN());
}

// Milliseconds to the microsecond.
double milliseconds(const QElapsedTimer &timer)
{
    return std::round(double(timer.nsecsElapsed()) / 1e3) / 1e3;
}

QString quoted(const QByteArray &localName)
{
    return QLatin1Char('"') + escapeText(localName) + QLatin1Char('"');
}

// The cases the model would report only in the system's words.
bool checkFile(const QByteArray &localName, QString *error)
{
    struct stat info;
    if (::stat(localName.constData(), &info) != 0) {
        // A dangling link is left to the load, which says why it cannot be opened.
        if (::lstat(localName.constData(), &info) == 0)
            return true;
        *error = QStringLiteral("Cannot load %1: there is no such file.").arg(quoted(localName));
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        *error = QStringLiteral("Cannot load %1: it is a directory.").arg(quoted(localName));
        return false;
    }
    return true;
}

QJsonObject slicesReport(const FileStl &model)
{
    qint64 contours = 0, closed = 0, points = 0;
    QJsonArray perSlice;
    for (const auto &slice : model.slices()) {
        int sliceClosed = 0;
        for (const auto &contour : slice->contours())
            sliceClosed += contour->isClosed() ? 1 : 0;
        const int sliceContours = int(slice->contours().size());
        const int slicePoints = int(slice->points().size());
        contours += sliceContours;
        closed += sliceClosed;
        points += slicePoints;
        perSlice.append(QJsonArray{sliceContours, sliceClosed, slicePoints});
    }
    return {{"count", model.sliceCount()},
            {"contours", contours},
            {"closed", closed},
            {"points", points},
            {"perSlice", perSlice}};
}

} // namespace

QJsonValue jsonNumber(float value)
{
    if (!std::isfinite(value))
        return QJsonValue::Null;
    // The writer prints a double as the shortest text that reads back as that double; starting
    // from the float's own shortest text keeps it from printing the float's binary tail.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text - 1, value);
    *result.ptr = '\0';
    return std::strtod(text, nullptr);
}

bool describeFile(const QByteArray &localName, const InfoOptions &options, QJsonObject *report,
                  QString *error, QStringList *warnings)
{
    if (!checkFile(localName, error))
        return false;
    FileStl model;
    QElapsedTimer timer;
    timer.start();
    if (!model.loadLocal(localName, error))
        return false;
    if (!model.loadWarning().isEmpty())
        warnings->append(model.loadWarning());
    // Loaded as the window loads it; a script that wants to fail on it hears of it.
    if (model.triangleCount() == 0)
        warnings->append(
            QStringLiteral("%1: the model is empty (0 triangles).").arg(quoted(localName)));
    QJsonObject timings{{"load", milliseconds(timer)},
                        {"recompute", std::round(model.recomputeMilliseconds() * 1e3) / 1e3}};

    if (options.rotate)
        model.rotate(options.rotate->second, options.rotate->first);
    if (options.scale)
        model.scale(options.scale->x(), options.scale->y(), options.scale->z());
    if (options.slices) {
        timer.restart();
        model.slice(*options.slices);
        timings.insert("slice", milliseconds(timer));
    }
    // The transforms slice too; a later slicing that fits makes up for one that did not.
    if (!model.sliceError().isEmpty()) {
        *error = QStringLiteral("%1: %2").arg(quoted(localName), model.sliceError());
        return false;
    }
    if (options.smooth) {
        timer.restart();
        const QString smoothed = model.smooth(nullptr);
        if (!model.isSmoothed()) {
            *error = QStringLiteral("%1: %2").arg(quoted(localName), smoothed);
            return false;
        }
        timings.insert("smooth", milliseconds(timer));
        report->insert("smoothing", QJsonObject{{"uniquePoints", model.smoothPointCount()}});
    }
    if (options.check) {
        timer.restart();
        MeshCheck check;
        QString why;
        if (!checkMesh(model, check, nullptr, nullptr, &why)) {
            *error = QStringLiteral("%1: %2").arg(quoted(localName), why);
            return false;
        }
        timings.insert("check", milliseconds(timer));
        // The corners are single precision; the check sums in double only so that millions of
        // facets add up without loss, and the digits past a float's would be noise.
        const QJsonValue area = jsonNumber(float(check.area));
        report->insert("check", QJsonObject{{"facets", check.facets},
                                            {"shells", check.shells},
                                            {"edges", check.edges},
                                            {"openEdges", check.openEdges},
                                            {"nonManifoldEdges", check.nonManifoldEdges},
                                            {"inconsistentEdges", check.inconsistentEdges},
                                            {"degenerateFacets", check.degenerateFacets},
                                            {"duplicateFacets", check.duplicateFacets},
                                            {"nonFiniteFacets", check.nonFiniteFacets},
                                            {"area", area},
                                            {"closed", check.closed}});
    }
    if (options.header)
        model.setHeader(*options.header);
    if (options.output && !model.writeLocal(*options.output, error))
        return false;

    report->insert("file", escapeText(localName));
    report->insert("kind", fileKindName(model.kind()));
    report->insert("bytes", model.size());
    report->insert("triangles", model.triangleCount());
    report->insert("header", escapeText(model.headerText()));
    report->insert("minimum", boxVector(model, model.minimum()));
    report->insert("maximum", boxVector(model, model.maximum()));
    report->insert("center", boxVector(model, model.center()));
    report->insert("range", boxVector(model, model.range()));
    report->insert("radiusMin", radius(model, model.radiusMin()));
    report->insert("radiusMax", radius(model, model.radiusMax()));
    report->insert("volume", jsonNumber(model.volume()));
    report->insert("slices", slicesReport(model));
    report->insert("timings", timings);
    return true;
}
