// The refresh cycle of the news fetch thread. Runs on that thread only; reads the gates and
// the interval as plain atomics, takes document_lock just to replace server_document and calls
// the preparation with no lock held (it takes parse_lock itself).
#include "net/news_fetch.h"

#include <mutex>

#include "app/config.h"
#include "app/log.h"
#include "app/platform.h"
#include "app/shared_state.h"
#include "doc/prepare.h"
#include "doc/records.h"
#include "net/http.h"
#include "net/news_request.h"
#include "net/reply_decode.h"
#include "net/socket.h"

namespace {
constexpr int kTurnMs = 11;

// The dump writes every line feed as CR LF; the request's own line ends already are, so they
// go in as bare line feeds and the file holds exactly the bytes that were sent.
std::string WithoutCarriageReturns(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}
}  // namespace

void NewsFetchHooks::Sleep(int milliseconds) { GetPlatform().Sleep(milliseconds); }

void NewsFetchHooks::NewsPass() { RunNewsPass(*this); }

void RunNewsFetchLoop(NewsFetchHooks& hooks) {
    elapsed_ms = -1;
    first_request_sent = 0;
    if (quit_flag) return;
    for (;;) {
        int32_t elapsed = elapsed_ms.load();
        int32_t interval = refresh_interval_ms.load();
        if ((elapsed < 0 || elapsed > interval) && strip_cycled == 1 && menu_open == 0 &&
            organizer_open == 0) {
            if (elapsed > interval) elapsed_ms = 0;
            hooks.NewsPass();
        }
        hooks.Sleep(kTurnMs);
        // Only idle turns are counted, so the time an exchange takes does not shorten the wait.
        elapsed_ms += kTurnMs;
        if (quit_flag) return;
    }
}

ExchangeOutcome NewsExchange(bool first_request, NewsFetchHooks& hooks, std::string* document) {
    SocketHandle socket = SocketCreateTcp();
    if (socket == kNoSocket) {
        if (!first_request) return ExchangeOutcome::kNoDocument;
        hooks.ReportSocketFailure();
        close_flag = 1;
        return ExchangeOutcome::kFatal;
    }
    if (!SocketConnect(socket, first_hop)) {
        if (first_request) {
            // A program that cannot reach its server at start has nothing to show: offer the
            // proxy settings and close.
            hooks.RemoveTrayIcon();
            hooks.OfferProxySettings();
            close_flag = 1;
        }
        SocketClose(socket);
        return first_request ? ExchangeOutcome::kFatal : ExchangeOutcome::kNoDocument;
    }

    NewsRequest request = BuildNewsRequest(first_request);
    WriteDumpFile("request.txt", WithoutCarriageReturns(request.text));
    if (SocketSend(socket, request.text.data(), request.text.size()) <= 0) {
        // Start-up keeps waiting: the first-request-sent flag stays as it is.
        SocketClose(socket);
        return ExchangeOutcome::kNoDocument;
    }
    std::string reply;
    ExchangeOutcome outcome = ExchangeOutcome::kNoDocument;
    if (ReceiveAll(socket, &reply) >= 0) {
        *document = DecodeNewsReply(reply, request.token_text);
        outcome = ExchangeOutcome::kDocument;
    }
    first_request_sent = 1;
    SocketClose(socket);
    return outcome;
}

void HandOffDocument(const std::string* document, NewsFetchHooks& hooks) {
    if (close_flag) return;
    // The server document is merged with the channel markup; wait until that matches the
    // current channel list. The RSS thread ends with the quit flag, so stop waiting then.
    while (channels_current != 1) {
        if (quit_flag) return;
        hooks.Sleep(kTurnMs);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(document_lock);
        server_document_present = document != nullptr;
        if (document)
            server_document = *document;
        else
            server_document.clear();
    }
    WriteLogLine("called from reaload proc");
    PrepareAndParseKorvaData();
}

void RunNewsPass(NewsFetchHooks& hooks) {
    bool first_request = elapsed_ms < 0;
    std::string document;
    ExchangeOutcome outcome = NewsExchange(first_request, hooks, &document);
    if (outcome == ExchangeOutcome::kFatal) return;
    HandOffDocument(outcome == ExchangeOutcome::kDocument ? &document : nullptr, hooks);
}
