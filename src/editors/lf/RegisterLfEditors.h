#pragma once
// Makes the length-frequency editors known to the main window by file type.
// The program calls it once at start-up, before the main window opens a file.
void RegisterLfEditors();
