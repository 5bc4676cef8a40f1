#pragma once

class QWidget;

// Asks the desktop to give window no task bar button. Must be called before
// the window is first shown; does nothing where there is no X11 display.
void skipTaskbar(QWidget *window);
