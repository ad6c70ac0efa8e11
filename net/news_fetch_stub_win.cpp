// Temporary stand-in until the news exchange lands: marks the first request as made so that
// start-up goes on. Delete this file when net/news_fetch_win.cpp defines NewsFetchThread.
#include "net/news_fetch_win.h"

#include "app/shared_state.h"

DWORD WINAPI NewsFetchThread(LPVOID) {
    first_request_sent = 1;
    while (!quit_flag) Sleep(11);
    return 0;
}
