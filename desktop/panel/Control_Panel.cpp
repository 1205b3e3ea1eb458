#include "Control_Panel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <limits>

#include "Draw3D.h"
#include "ErrorBox.h"
#include "Parameters.h"
#include "WindowPlacement.h"

TControlPanel* ControlPanel = nullptr;
TDraw3D* Draw3D = nullptr;

namespace {
QMetaObject::Connection MainWindowClosed;
}

namespace {

// Sizes are pixels, not scaled to the screen's text size; the font is a sans serif 10 pixels high.
QFont PanelFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(10);
    return font;
}

template <class Control>
Control* Place(Control* control, int left, int top, int width, int height) {
    control->setGeometry(left, top, width, height);
    return control;
}

}  // namespace

TControlPanel::TControlPanel()
    : Button1(Place(new QPushButton(QStringLiteral("Start"), this), 7, 7, 65, 26)),
      Button2(Place(new QPushButton(QStringLiteral("Exit"), this), 85, 7, 59, 26)),
      StaticText1(Place(new QLabel(QStringLiteral("Cut is perpendicular to"), this), 33, 46, 109, 17)),
      RedButton(Place(new QRadioButton(QStringLiteral("Red"), this), 7, 72, 39, 13)),
      GreenButton(Place(new QRadioButton(QStringLiteral("Green"), this), 52, 72, 53, 13)),
      BlueButton(Place(new QRadioButton(QStringLiteral("Blue"), this), 111, 72, 52, 13)),
      StaticText2(Place(new QLabel(QStringLiteral("Axis Intersect."), this), 20, 98, 70, 17)),
      EditCoor(Place(new QLineEdit(QStringLiteral("128"), this), 111, 98, 33, 21)),
      EditAlfa(Place(new QLineEdit(QStringLiteral("30"), this), 111, 124, 33, 21)),
      EditBeta(Place(new QLineEdit(QStringLiteral("20"), this), 111, 150, 33, 21)),
      StaticText3(Place(new QLabel(QStringLiteral("Horizont. angle"), this), 20, 124, 75, 17)),
      StaticText4(Place(new QLabel(QStringLiteral("Vertical angle"), this), 20, 150, 68, 17)),
      CutAxis(new QButtonGroup(this)) {
    setWindowTitle(QStringLiteral("Control panel"));
    setFont(PanelFont());
    PlaceOuterEdge(this, QPoint(181, 100), QSize(183, 232));
    // Closing the panel only hides it; the view window is the one whose closing ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    CutAxis->setExclusive(true);
    CutAxis->addButton(RedButton);
    CutAxis->addButton(GreenButton);
    CutAxis->addButton(BlueButton);
    RedButton->setChecked(true);
    // Any text of any length; nothing is checked or changed while typing.
    for (QLineEdit* edit : {EditCoor, EditAlfa, EditBeta}) edit->setMaxLength(std::numeric_limits<int>::max());
    // A screen reader names each edit box by the label beside it; Enter presses a focused button as Space does.
    StaticText2->setBuddy(EditCoor);
    StaticText3->setBuddy(EditAlfa);
    StaticText4->setBuddy(EditBeta);
    EditCoor->setAccessibleName(StaticText2->text());
    EditAlfa->setAccessibleName(StaticText3->text());
    EditBeta->setAccessibleName(StaticText4->text());
    Button1->setAutoDefault(true);
    Button2->setAutoDefault(true);

    QWidget* tabOrder[] = {Button1, Button2, RedButton, GreenButton, BlueButton, EditCoor, EditAlfa, EditBeta};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(Button1, &QPushButton::clicked, this, [this] { ReportingErrors([this] { Rez_RGB(Button1); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { ReportingErrors([this] { Exit(Button2); }); });

    ReportingErrors([this] { SetDraw3D(this); });
}

void TControlPanel::SetDraw3D(QObject*) {
    Draw3D = new TDraw3D();
    // The image no longer follows its container: it keeps the raster's size from here on.
    Draw3D->resize(PictureWidth, PictureHeight);
    Draw3D->SetImageSize(PictureWidth, PictureHeight);
    Draw3D->move(Draw3D->x(), 100);
    Draw3D->move(370, Draw3D->y());
    Draw3D->setWindowTitle(QStringLiteral("Ormelin"));
    Draw3D->setVisible(true);
}

SceneParameters TControlPanel::ReadParameters() const {
    return ::ReadParameters(EditAlfa->text().toStdString(), EditBeta->text().toStdString(),
                            EditCoor->text().toStdString(), RedButton->isChecked(), GreenButton->isChecked(),
                            BlueButton->isChecked());
}

void TControlPanel::Rez_RGB(QObject*) { DrawRgbCube(*Draw3D, ReadParameters()); }

// Ends the program at once: no window is asked whether it may close.
void TControlPanel::Exit(QObject*) {
    Draw3D->hide();
    QCoreApplication::exit(0);
}

void CreateWindows() {
    // The view window is the main window: its closing ends the program at once, while the control panel
    // may still be visible, and no other window is asked to close.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    MainWindowClosed =
        QObject::connect(qApp, &QGuiApplication::lastWindowClosed, qApp, [] { QCoreApplication::exit(0); });
    ControlPanel = new TControlPanel();
    ControlPanel->show();
}

void DestroyWindows() {
    QObject::disconnect(MainWindowClosed);
    delete Draw3D;
    Draw3D = nullptr;
    delete ControlPanel;
    ControlPanel = nullptr;
}
