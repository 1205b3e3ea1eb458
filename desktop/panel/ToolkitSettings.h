#pragma once
// What the toolkit would otherwise take from outside the program. Ormelin takes no command line and
// no settings: its windows stand where the control panel's table puts them, in pixels, whatever the
// desktop's scale, and on an X display where one is at hand, since only there can a program place
// its windows.

// Call first thing in main, before the application object exists: the toolkit reads its settings
// once, when it starts.
void SettleToolkitSettings();
