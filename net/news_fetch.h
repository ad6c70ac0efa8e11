// The news fetch thread's work in portable form: the refresh loop with its gates, one exchange
// with the news server, and the hand-off of the decoded document to the preparation. The loop
// runs on the news fetch thread only; it shares plain atomics with the other threads
// (app/shared_state.h) and replaces server_document under document_lock.
//
// What needs the window system - sleeping, the first pass's failure messages, the tray icon and
// the proxy offer - goes through NewsFetchHooks, so the Win32 thread body and the native tests
// drive the same code.
#pragma once
#include <string>

class NewsFetchHooks {
public:
    virtual ~NewsFetchHooks() = default;
    // One pause of the loop (11 ms) or of the wait for the channel markup.
    virtual void Sleep(int milliseconds);
    // First pass, no socket could be made: message 11 with caption 12, OK.
    virtual void ReportSocketFailure() {}
    // First pass, the server could not be reached: the tray icon goes first...
    virtual void RemoveTrayIcon() {}
    // ...then message 9 (with the support address) and caption 10, Yes/No; Yes opens the proxy
    // settings and returns when they are closed. The program closes either way.
    virtual void OfferProxySettings() {}
    // One due pass: the exchange and its hand-off (RunNewsPass). Tests replace it to count.
    virtual void NewsPass();
};

enum class ExchangeOutcome {
    kDocument,    // a reply came and was decoded (the document may be empty or the fallback)
    kNoDocument,  // the exchange failed in a way that is handed off as "no document"
    kFatal,       // the first pass could not reach the server: close flag raised, no hand-off
};

// Sleep, add 11 to the elapsed counter, make an exchange when it is due and no gate is
// closed; returns when the quit flag is seen. Sets the elapsed counter to -1 and clears the
// first-request-sent flag first.
void RunNewsFetchLoop(NewsFetchHooks& hooks);

// One exchange with the first-hop endpoint; the first request of a run is the one made while
// the elapsed counter is negative.
ExchangeOutcome NewsExchange(bool first_request, NewsFetchHooks& hooks, std::string* document);

// Stores the document (or none) as server_document and runs the preparation, unless the close
// flag is set; waits for channels_current first (and gives up when the quit flag rises).
void HandOffDocument(const std::string* document, NewsFetchHooks& hooks);

// The exchange and its hand-off, as one due pass of the loop makes them.
void RunNewsPass(NewsFetchHooks& hooks);
