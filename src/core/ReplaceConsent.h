#pragma once
// The user's word that an existing file may be replaced.
//
// A file is never replaced unless the user was asked about it: by the save
// dialog that returned its name (the dialog asks before it returns an
// existing file) or by the question "The file ... already exists. Do you want
// to replace it?". Whoever asked records the answer here, and the one routine
// that writes data files takes it before it replaces the file, asking itself
// when nobody has. A consent covers the file as it was when the user was
// asked: one write into it uses the consent up, and a file created, changed or
// removed since then is asked about again (a second run onto the files of the
// first, a file another program wrote meanwhile).
//
// A consent serves only the window in whose action the user was asked (a
// destination chosen in one window and never written there does not let
// another window replace the file unasked), and ends with that window's
// write: once the window has written, its next action asks again. The
// windows' layer says which window acts (InstallActingWindowSource) and
// when a window begins an action (BeginActionOf); without it every consent
// belongs to nobody and serves any write, as before windows exist.
#include <QString>

#include <functional>

class QObject;

// Whether a file lies at path (through its links) that a write there would
// replace, so that the user is asked before it is. A folder, a link leading
// nowhere and anything else but a plain file are none: a write refuses such
// a name, saying what lies there, and no question about replacing it is
// ever asked first. Every question "... already exists. Do you want to
// replace it?" asks only about what this finds.
bool FileToReplaceAt(const QString& path);
// The user chose the file at path in a save dialog or agreed to replace it.
void RecordReplaceConsent(const QString& path);
// True while a consent covers the file at path as it is now.
bool HasReplaceConsent(const QString& path);
// The same, and uses the consent up: the next write into path asks again.
bool TakeReplaceConsent(const QString& path);

// The window on whose behalf the user acts now (null: none known).
void InstallActingWindowSource(std::function<const QObject*()> source);
// The user begins a new action in window: when its last action wrote a
// file, the consents left from that action end.
void BeginActionOf(const QObject* window);
