/*
 * Builds a small window with its parts at known places for tests of dragging and resizing. The
 * constructor puts the title bar above empty space in the central widget, then registers the bar
 * and its label with the base class but not the button. The using lines open the base class's
 * protected or public checks to the tests by name.
 */
#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/utility/CFramelessWindow.h"

// A frameless window painted red, with a 30-pixel title bar holding a label
// that drags and a button that does not.
class TitledWindow : public NWUTILITY::CFramelessWindow {
public:
    TitledWindow() {
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        layout->setContentsMargins(0, 0, 0, 0);
        titleBar = new QWidget;
        titleBar->setFixedHeight(30);
        auto* titleLayout = new QHBoxLayout(titleBar);
        // The left margin leaves 40 pixels of bare title bar before the label.
        titleLayout->setContentsMargins(40, 0, 10, 0);
        label = new QLabel("title");
        button = new QPushButton("x");
        titleLayout->addWidget(label);
        titleLayout->addStretch();
        titleLayout->addWidget(button);
        layout->addWidget(titleBar);
        layout->addStretch();
        setCentralWidget(central);
        QPalette red = palette();
        red.setColor(QPalette::Window, Qt::red);
        setPalette(red);
        setAutoFillBackground(true);
        setTitleBar(titleBar);
        // The second call repeats a widget already registered, so each window built here covers
        // that case too.
        addIgnoreWidget(label);
        addIgnoreWidget(label);
        setGeometry(40, 40, 200, 120);
    }
    using NWUTILITY::CFramelessWindow::isCaptionAt;
    using NWUTILITY::CFramelessWindow::resizeEdgesAt;
    using NWUTILITY::CFramelessWindow::setTitleBar;

    // All three belong to the window through Qt's parent chain and must not be deleted separately.
    QWidget* titleBar;
    QLabel* label;
    QPushButton* button;
};

