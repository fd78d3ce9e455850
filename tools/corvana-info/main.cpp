// Loads a binary STL file with the model library, optionally transforms, slices, smooths,
// renames and saves it, and prints what the model computed as one JSON object.

#include "model/FileStl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

const char usage[] =
    "usage: corvana-info FILE [--rotate AXIS DEGREES] [--scale SX SY SZ] [--slices N] [--smooth]\n"
    "                         [--header TEXT] [--output OUT.stl]\n"
    "Options are applied in the order shown, whatever their order on the command line.\n"
    "AXIS is x, y or z.\n";

struct Options
{
    QString file;
    std::optional<std::pair<int, float>> rotate;
    std::optional<QVector3D> scale;
    std::optional<int> slices;
    bool smooth = false;
    std::optional<QString> header;
    std::optional<QString> output;
};

bool toFloat(const QString &text, float &value)
{
    bool ok = false;
    value = text.toFloat(&ok);
    return ok;
}

// False, with the reason in *error, when the arguments do not make sense.
bool parse(const QStringList &args, Options &options, QString *error)
{
    int i = 1;
    const auto take = [&](int n, const QString &option) {
        if (i + n >= args.size()) {
            *error = QStringLiteral("%1 needs %2 value(s)").arg(option).arg(n);
            return false;
        }
        return true;
    };
    QStringList seen;
    for (; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (!arg.startsWith("--")) {
            if (!options.file.isEmpty()) {
                *error = QStringLiteral("more than one file: %1").arg(arg);
                return false;
            }
            options.file = arg;
            continue;
        }
        if (seen.contains(arg)) {
            *error = QStringLiteral("%1 given twice").arg(arg);
            return false;
        }
        seen << arg;
        if (arg == "--rotate") {
            if (!take(2, arg))
                return false;
            const int axis = QStringList{"x", "y", "z"}.indexOf(args[i + 1].toLower());
            float degrees;
            if (axis < 0 || !toFloat(args[i + 2], degrees)) {
                *error = QStringLiteral("--rotate takes x, y or z and an angle in degrees");
                return false;
            }
            options.rotate = std::make_pair(axis, degrees);
            i += 2;
        } else if (arg == "--scale") {
            if (!take(3, arg))
                return false;
            float f[3];
            for (int k = 0; k < 3; ++k) {
                if (!toFloat(args[i + 1 + k], f[k])) {
                    *error = QStringLiteral("--scale takes three numbers");
                    return false;
                }
            }
            options.scale = QVector3D(f[0], f[1], f[2]);
            i += 3;
        } else if (arg == "--slices") {
            if (!take(1, arg))
                return false;
            bool ok = false;
            const int n = args[i + 1].toInt(&ok);
            if (!ok || n < 0) {
                *error = QStringLiteral("--slices takes a count of 0 or more");
                return false;
            }
            options.slices = n;
            i += 1;
        } else if (arg == "--smooth") {
            options.smooth = true;
        } else if (arg == "--header") {
            if (!take(1, arg))
                return false;
            options.header = args[i + 1];
            i += 1;
        } else if (arg == "--output") {
            if (!take(1, arg))
                return false;
            options.output = args[i + 1];
            i += 1;
        } else {
            *error = QStringLiteral("unknown option %1").arg(arg);
            return false;
        }
    }
    if (options.file.isEmpty()) {
        *error = QStringLiteral("no file given");
        return false;
    }
    return true;
}

// Nine significant digits read back as the same float; JSON has no non-finite numbers.
QString number(float v)
{
    if (std::isnan(v))
        return QStringLiteral("\"nan\"");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("\"inf\"") : QStringLiteral("\"-inf\"");
    return QString::number(double(v), 'g', 9);
}

QString milliseconds(double ms)
{
    return QString::number(ms, 'f', 3);
}

QString vector(const QVector3D &v)
{
    return QStringLiteral("[%1, %2, %3]").arg(number(v.x()), number(v.y()), number(v.z()));
}

QString string(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == '"' || c == '\\')
            out += '\\' + QString(c);
        else if (c.unicode() < 0x20)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
        else
            out += c;
    }
    return out + '"';
}

double since(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Options options;
    QString error;
    if (!parse(app.arguments(), options, &error)) {
        std::fprintf(stderr, "corvana-info: %s\n%s", qPrintable(error), usage);
        return 2;
    }

    FileStl model;
    QElapsedTimer timer;
    timer.start();
    if (!model.load(options.file, &error)) {
        std::fprintf(stderr, "corvana-info: %s\n", qPrintable(error));
        return 1;
    }
    QStringList timings = {
        QStringLiteral("\"load\": %1").arg(milliseconds(since(timer))),
        QStringLiteral("\"recompute\": %1").arg(milliseconds(model.recomputeMilliseconds()))};

    if (options.rotate)
        model.rotate(options.rotate->second, options.rotate->first);
    if (options.scale)
        model.scale(options.scale->x(), options.scale->y(), options.scale->z());
    if (options.slices) {
        timer.restart();
        model.slice(*options.slices);
        timings << QStringLiteral("\"slice\": %1").arg(milliseconds(since(timer)));
    }
    QString smoothing;
    if (options.smooth) {
        timer.restart();
        model.smooth(nullptr);
        timings << QStringLiteral("\"smooth\": %1").arg(milliseconds(since(timer)));
        smoothing = QStringLiteral("  \"smoothing\": {\"uniquePoints\": %1},\n")
                        .arg(model.smoothPointCount());
    }
    if (options.header)
        model.setHeader(*options.header);
    if (options.output && !model.write(*options.output, &error)) {
        std::fprintf(stderr, "corvana-info: %s\n", qPrintable(error));
        return 1;
    }

    qint64 contours = 0, closed = 0, points = 0;
    QStringList perSlice;
    for (const auto &slice : model.slices()) {
        int sliceClosed = 0;
        for (const auto &contour : slice->contours())
            sliceClosed += contour->isClosed() ? 1 : 0;
        const int sliceContours = int(slice->contours().size());
        const int slicePoints = int(slice->points().size());
        contours += sliceContours;
        closed += sliceClosed;
        points += slicePoints;
        perSlice
            << QStringLiteral("[%1, %2, %3]").arg(sliceContours).arg(sliceClosed).arg(slicePoints);
    }

    QString json;
    json += "{\n";
    json += QStringLiteral("  \"file\": %1,\n").arg(string(options.file));
    json += QStringLiteral("  \"bytes\": %1,\n").arg(model.size());
    json += QStringLiteral("  \"triangles\": %1,\n").arg(model.triangleCount());
    json += QStringLiteral("  \"header\": %1,\n").arg(string(model.header()));
    json += QStringLiteral("  \"minimum\": %1,\n").arg(vector(model.minimum()));
    json += QStringLiteral("  \"maximum\": %1,\n").arg(vector(model.maximum()));
    json += QStringLiteral("  \"center\": %1,\n").arg(vector(model.center()));
    json += QStringLiteral("  \"range\": %1,\n").arg(vector(model.range()));
    json += QStringLiteral("  \"radiusMin\": %1,\n").arg(number(model.radiusMin()));
    json += QStringLiteral("  \"radiusMax\": %1,\n").arg(number(model.radiusMax()));
    json += QStringLiteral("  \"volume\": %1,\n").arg(number(model.volume()));
    json += QStringLiteral("  \"slices\": {\"count\": %1, \"contours\": %2, \"closed\": %3, "
                           "\"points\": %4,\n             \"perSlice\": [%5]},\n")
                .arg(model.sliceCount())
                .arg(contours)
                .arg(closed)
                .arg(points)
                .arg(perSlice.join(", "));
    json += smoothing;
    json += QStringLiteral("  \"timings\": {%1}\n").arg(timings.join(", "));
    json += "}\n";
    const QByteArray utf8 = json.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    return 0;
}
