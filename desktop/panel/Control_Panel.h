#pragma once
// The control panel: the parameters of the picture, Start and Exit. Its creation creates the 3-D view
// window, which is the application's main window.

#include <QWidget>

#include "Scene.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDraw3D;

class TControlPanel : public QWidget {
public:
    TControlPanel();

    QPushButton* Button1;
    QPushButton* Button2;
    QLabel* StaticText1;
    QRadioButton* RedButton;
    QRadioButton* GreenButton;
    QRadioButton* BlueButton;
    QLabel* StaticText2;
    QLineEdit* EditCoor;
    QLineEdit* EditAlfa;
    QLineEdit* EditBeta;
    QLabel* StaticText3;
    QLabel* StaticText4;
    QButtonGroup* CutAxis;

    // Handlers.
    void SetDraw3D(QObject* Sender);
    void Rez_RGB(QObject* Sender);
    void Exit(QObject* Sender);

    // The parameters as the edit boxes and radio buttons give them now.
    SceneParameters ReadParameters() const;
};

// The two windows, from start-up to the end of the program.
extern TControlPanel* ControlPanel;
extern TDraw3D* Draw3D;

// Start-up after the application exists: the control panel, whose creation sets up the view window,
// then shown. DestroyWindows ends their life when the event loop has returned.
void CreateWindows();
void DestroyWindows();
