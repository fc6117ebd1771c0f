#pragma once
// The real dialogs behind the message and file-dialog services.
void InstallQtDialogProviders();
