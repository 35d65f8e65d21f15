#pragma once
// The one way the program spells a path it keeps or compares: absolute, clean ("/"-separated,
// without ".", ".." or empty parts) and without a trailing separator. Pure functions of their
// text apart from the current folder a relative path is taken from; thread-safe.

#include <QString>

#include <cstdint>

// The expanded form of a file or folder name, relative names taken from the current folder;
// empty for an empty name. A name already in that form comes back as it is, without asking
// the file system (paths listed from an expanded folder are such names).
QString QNExpandPath(const QString& Path);

// True when QNExpandPath gives the name back unchanged.
bool QNIsExpandedPath(const QString& Path);

// How many names this thread has given QNExpandPath so far (thread-local, never reset): tests
// read it to hold the program to keying a path once, where it enters.
std::uint64_t QNExpandPathCount();
