// Shared fixture of the server tests: a temporary folder with a small configuration and feeds
// whose dates are fixed relative to kNow, the catalog loaded from them, and helpers that make
// a news request as the ticker does. Each test runs on the test thread alone.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "server/catalog.h"
#include "server/news_service.h"
#include "server/server_config.h"
#include "server/store.h"

// 2026-03-20 18:00:00 UTC.
constexpr uint32_t kNow = 1774029600u;
constexpr char kUid[] = "0123456789abcdef0123456789abcdef";
constexpr char kVersion[] = "1.1.4.1";

std::string MakeTempDir();
void WriteFile(const std::string& path, const std::string& text);
void RemoveTree(const std::string& path);

// The query a ticker sends, with a correct pass for the word and separator given.
std::string NewsQuery(const std::string& extra = "", const std::string& word = "marqticks",
                      const std::string& separator = "|~", const std::string& uid = kUid);

class ServerFixture : public ::testing::Test {
   protected:
    void SetUp() override;
    void TearDown() override;

    // The service's answer to a POST of `body` with NewsQuery(extra_query).
    HttpReply Post(const std::string& body, const std::string& extra_query = "",
                   bool encrypt = false);
    // The plain document of such a request (the "headlines" element's content).
    std::string Document(const std::string& body, const std::string& extra_query = "");

    std::string dir_;
    ServerConfig config_;
    std::unique_ptr<Catalog> catalog_;
    Store store_;
    std::unique_ptr<NewsService> service_;
};
