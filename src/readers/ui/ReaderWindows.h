#pragma once
#include "workstation/WindowFactories.h"

namespace cangshu {

class CameraWindow;

// Connects the reader windows to the main window's commands: reader management, new reader
// (F9), reader types, loss report, cancellation, refund and the camera.
void addReaderWindows(WindowFactories& factories);

// The one camera window that the editors and the main window share.
CameraWindow* sharedCameraWindow(const Home& home, QWidget* parent);

} // namespace cangshu
