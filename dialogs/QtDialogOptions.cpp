/*
 * Edits the view's background gradient, legend colours and axis display, with changes taking
 * effect at once. Every control is connected to a slot that passes its new value directly to the
 * view, so the dialog keeps no settings of its own and OK merely closes it. The view's colours
 * flow back into the buttons through refresh, which the constructor calls last and which can be
 * called again when they have changed elsewhere.
 */
#include "dialogs/QtDialogOptions.h"

#include "view/QtWidgetGLStl.h"
#include "widgets/QtPushButtonColor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>

QtDialogOptions::QtDialogOptions(QtWidgetGLStl *view, QWidget *parent)
    : QtDialog(parent), view(view)
{
    // The dialog destroys itself when closed, so it has to live on the heap, and each opening
    // builds a new one from the view's current settings.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Options"));

    auto *groupBackground = new QGroupBox(tr("Background"), groupBox);
    auto *layoutBackground = new QGridLayout(groupBackground);
    pushButtonColor11 = new QtPushButtonColor(groupBackground);
    pushButtonColor12 = new QtPushButtonColor(groupBackground);
    layoutBackground->addWidget(new QLabel(tr("Gradient:"), groupBackground), 0, 0);
    layoutBackground->addWidget(pushButtonColor11, 0, 1);
    layoutBackground->addWidget(pushButtonColor12, 0, 2);

    auto *groupLegend = new QGroupBox(tr("Legend"), groupBox);
    auto *layoutLegend = new QGridLayout(groupLegend);
    pushButtonColor21 = new QtPushButtonColor(groupLegend);
    pushButtonColor22 = new QtPushButtonColor(groupLegend);
    layoutLegend->addWidget(new QLabel(tr("Background:"), groupLegend), 0, 0);
    layoutLegend->addWidget(pushButtonColor21, 0, 1);
    layoutLegend->addWidget(new QLabel(tr("Foreground:"), groupLegend), 1, 0);
    layoutLegend->addWidget(pushButtonColor22, 1, 1);

    auto *checkBox = new QCheckBox(tr("Show XYZ axis"), groupBox);
    // The box is read from the view just once, here. It is a local that refresh cannot reach, so a
    // later refresh updates the colours but not this tick.
    checkBox->setChecked(view->showAxis());

    // Without a row and column, the widget goes into the next free cell. In a grid of one column
    // that stacks the three from top to bottom in the order of the calls.
    gridLayout->addWidget(groupBackground);
    gridLayout->addWidget(groupLegend);
    gridLayout->addWidget(checkBox);

    connect(pushButtonColor11, &QtPushButtonColor::colorChanged, this,
            &QtDialogOptions::slotPushButtonColor11);
    connect(pushButtonColor12, &QtPushButtonColor::colorChanged, this,
            &QtDialogOptions::slotPushButtonColor12);
    connect(pushButtonColor21, &QtPushButtonColor::colorChanged, this,
            &QtDialogOptions::slotPushButtonColor21);
    connect(pushButtonColor22, &QtPushButtonColor::colorChanged, this,
            &QtDialogOptions::slotPushButtonColor22);
    // clicked reports the user's action only, unlike toggled, which would also fire when code
    // changes the tick.
    connect(checkBox, &QCheckBox::clicked, this, &QtDialogOptions::slotCheckBox3);
    refresh();
}

void QtDialogOptions::refresh()
{
    const std::pair<QtPushButtonColor *, QColor> buttons[] = {
        {pushButtonColor11, view->backgroundTop()},
        {pushButtonColor12, view->backgroundBottom()},
        {pushButtonColor21, view->legendBackground()},
        {pushButtonColor22, view->legendForeground()},
    };
    for (const auto &[button, color] : buttons) {
        // The buttons are already connected when the constructor gets here, so without the blocker
        // a colour set from the view could come back through colorChanged and be written to it
        // again. The blocker lives for one pass of the loop, after which that button signals as
        // before.
        const QSignalBlocker blocker(button);
        button->setColor(color);
    }
    fixSize();
}

void QtDialogOptions::slotPushButtonColor11()
{
    // The signal is used without an argument and the colour is read back from the button. The
    // three slots below follow the same pattern, each with its own button and setter.
    view->setBackgroundTop(pushButtonColor11->color());
}

void QtDialogOptions::slotPushButtonColor12()
{
    view->setBackgroundBottom(pushButtonColor12->color());
}

void QtDialogOptions::slotPushButtonColor21()
{
    view->setLegendBackground(pushButtonColor21->color());
}

void QtDialogOptions::slotPushButtonColor22()
{
    view->setLegendForeground(pushButtonColor22->color());
}

void QtDialogOptions::slotCheckBox3(const bool &_bChecked)
{
    view->setShowAxis(_bChecked);
}
