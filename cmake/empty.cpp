// Keeps the POSIX stand-in library non-empty.
