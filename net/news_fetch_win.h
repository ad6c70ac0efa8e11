// The news fetch thread body (created by start-up with CreateThread, below-normal priority).
#pragma once
#include <windows.h>

DWORD WINAPI NewsFetchThread(LPVOID strip);
