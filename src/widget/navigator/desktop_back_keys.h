#pragma once

#include <QObject>

class AppNavigator;
class OverlayService;
class QQuickWindow;

// The back keys of the desktop window, which has no system back key:
// - Escape closes the top sheet or dialog (the one with the focus closes itself);
// - Alt+Left and the mouse's back button go back one step: an open sheet or
//   dialog closes as on Escape, else the screen closes, unless it is the wallet's
//   main screen, where they do nothing;
// - Ctrl+Q closes the window, as its close button does, which ends the program.
// While the overlay blocks input (its loading or toast mask), Escape and back do
// nothing. A screen with a back step of its own (the in-app browser's history)
// offers it as a QML function `navigateBack()` that yields whether it went back.
class DesktopBackKeys : public QObject {
public:
    // Watches the window's input from now on; owned by the window.
    DesktopBackKeys(QQuickWindow& window, AppNavigator& navigator, OverlayService& overlay);

    // One step back, as Alt+Left takes it.
    void goBack();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inputBlocked() const;
    bool popupOpen() const;

    QQuickWindow& m_window;
    AppNavigator& m_navigator;
    OverlayService& m_overlay;
};
