#pragma once
// Makes the editors of the record files (length at age, catch at age, growth
// increments) known to the main window by file type. The program calls it
// once at start-up, before the main window opens a file.
void RegisterOtherEditors();
