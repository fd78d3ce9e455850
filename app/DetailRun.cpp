/*
 * Answers the view's request for a simplified model by building one in the background and handing
 * it over, or an empty pointer when the work was stopped or the geometry has changed since.
 */
#include "app/DetailRun.h"

#include "app/ModelRunner.h"
#include "model/DetailCopy.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"

#include <memory>

DetailRun::DetailRun(ModelRunner *runner, QtWidgetGLStl *view, QObject *parent)
    : QObject(parent), runner(runner), view(view)
{
    connect(view, &QtWidgetGLStl::detailWanted, this, &DetailRun::build);
}

void DetailRun::build(qint64 triangles)
{
    const FileStl *model = view->fileStl();
    const quint64 revision = model->geometryRevision();
    // Both lambdas share this holder: the first fills the copy in it, the second empties it or
    // moves it out to the view.
    auto copy = std::make_shared<std::unique_ptr<DetailCopy>>(std::make_unique<DetailCopy>());
    runner->startBackground(
        // Without the memory for it the work ends stopped, and the model goes on being drawn
        // in full.
        [model, copy, triangles](Progress &progress) {
            (*copy)->build(model->triangles(), size_t(triangles), &progress);
        },
        [this, copy, revision](bool stopped) {
            if (stopped || view->fileStl()->geometryRevision() != revision)
                copy->reset();
            view->setDetailCopy(std::move(*copy), revision);
        });
}
