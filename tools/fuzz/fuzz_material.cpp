// Feeds arbitrary bytes to the material reader as a material file, shows the material in the
// editor's sliders and saves it again, as opening and saving a material in the editor does.
#include "item/QvItemGLStl.h"
#include "widgets/QtMaterialRGBAGL.h"
#include "widgets/QtMaterialShininessGL.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSlider>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

// A material file: 17 little-endian floats.
const int recordBytes = 68;

// The application and widgets live as long as the process: destroyed by a global's destructor
// at exit, they would follow Qt's own globals.
QTemporaryDir *folder = nullptr;
QtMaterialRGBAGL *colour = nullptr;
QtMaterialShininessGL *shininess = nullptr;

// Every slider of the editor stays in its range, whatever the file held.
void checkSliders(const QWidget &editor)
{
    for (const QSlider *slider : editor.findChildren<QSlider *>()) {
        if (slider->value() < 0 || slider->value() > 100)
            __builtin_trap();
    }
}

} // namespace

// The font library keeps a block from the widgets' first font until exit; that is not ours.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    // A save syncs its file to the disk; in memory that costs nothing.
    folder = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                 ? new QTemporaryDir(QStringLiteral("/dev/shm/fuzz_material-XXXXXX"))
                 : new QTemporaryDir();
    std::atexit([] { delete folder; });
    colour = new QtMaterialRGBAGL;
    shininess = new QtMaterialShininessGL;
    return folder->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString in = folder->filePath(QStringLiteral("in.mat"));
    const QString out = folder->filePath(QStringLiteral("out.mat"));
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return 0;
    file.close();

    QvItemGLStl item;
    item.setMaterial(0);
    if (!item.loadMaterial(in))
        __builtin_trap();
    for (const QVector4D &c : {item.ambient(), item.diffuse(), item.specular(), item.emission()}) {
        colour->setValue(c);
        checkSliders(*colour);
    }
    shininess->setValue(item.shininess());
    checkSliders(*shininess);

    // What the file held comes back bit for bit; the rest of the record is as it was.
    if (!item.saveMaterial(out))
        __builtin_trap();
    QFile saved(out);
    if (!saved.open(QIODevice::ReadOnly))
        __builtin_trap();
    const QByteArray written = saved.readAll();
    const int held = qMin(bytes.size(), recordBytes);
    if (written.size() != recordBytes || written.left(held) != bytes.left(held))
        __builtin_trap();
    return 0;
}
