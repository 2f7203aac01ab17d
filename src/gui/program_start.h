// The start of the program: the main window is created, fitted to its screen and shown, the end
// of the session is watched for, and the event loop runs until the window is closed or the
// session ends.
#pragma once

// Creates the main window, fits it to its screen, shows it and runs the event loop until the
// window is closed or the session ends; then destroys the window. Returns the loop's result.
int RunGame();
