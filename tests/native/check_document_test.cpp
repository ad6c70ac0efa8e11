// marquella-tool check-document, run as operators run it: the program built next to this test
// binary, on small documents, with its output compared to golden files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Reads /proc/self/exe and swaps the test binary's file name for marquella-tool, so the tool from
// the same build directory is run. readlink does not end the text with a NUL, so the returned
// length n builds the string. If readlink fails, the bare name is used and the shell searches PATH
// for it.
std::string ToolPath() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "marquella-tool";
    std::string path(self, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1) + "marquella-tool";
}

std::string DataPath(const std::string& name) {
    // MARQUELLA_SOURCE_DIR must be defined when this file is compiled. Golden files and sample
    // documents are read from the source tree, not the build tree.
    return std::string(MARQUELLA_SOURCE_DIR) + "/tests/native/data/check_document/" + name;
}

std::string ReadFile(const std::string& path) {
    // Binary mode keeps line ends byte for byte, so they compare exactly against the tool's
    // output.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Result {
    // Stays -1 when popen fails or the tool did not exit normally.
    int exit_code = -1;
    std::string out;
};

// Runs the tool with the arguments; stderr goes to `err_file` when given, else is dropped.
Result RunTool(const std::string& args, const std::string& err_file = "/dev/null") {
    Result result;
    // The command runs through the shell, so arguments are split at blanks and a path holding a
    // blank would be split too.
    const std::string command = ToolPath() + " " + args + " 2>" + err_file;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int status = pclose(pipe);
    // A tool killed by a signal gives -1, so tests expecting 0 fail.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class CheckDocumentTest : public ::testing::Test {
   protected:
    void SetUp() override {
        // Builds that make only the test program (the sanitizer build) have no tool to run.
        if (access(ToolPath().c_str(), X_OK) != 0) GTEST_SKIP() << ToolPath() << " was not built";
        // mkdtemp rewrites the XXXXXX in place, so pattern then holds the new directory's name.
        char pattern[] = "/tmp/marquella-check.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // dir_ is empty when SetUp skipped before mkdtemp, and then there is nothing to remove.
        if (dir_.empty()) return;
        for (const char* f : {"doc.xml", "err.txt"}) std::remove((dir_ + "/" + f).c_str());
        // std::remove removes the directory only once it is empty, so the files above go first.
        std::remove(dir_.c_str());
    }
    std::string Write(const std::string& text) {
        // Each call overwrites doc.xml. The temporary stream is closed at the end of this
        // statement, so the file is complete before its path is returned.
        std::ofstream(dir_ + "/doc.xml", std::ios::binary) << text;
        return dir_ + "/doc.xml";
    }
    std::string dir_;
};

TEST_F(CheckDocumentTest, PrintsWhatTheStripWouldHold) {
    // The sample holds Windows-1257 text, references, styles, a hidden menu, a title after the
    // options, bad colours, an item inside meta and a newer version.
    const struct {
        const char* args;
        const char* golden;
    } cases[] = {{"", "sample.txt"}, {"--json", "sample.json"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const Result result = RunTool("check-document " + DataPath("sample.xml") + " " + c.args);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.out, ReadFile(DataPath(c.golden)));
    }
}

TEST_F(CheckDocumentTest, JsonWarningsGoToStandardError) {
    const std::string err = dir_ + "/err.txt";
    const Result result = RunTool("check-document --json " + DataPath("sample.xml"), err);
    // With --json, no warning text may reach standard output.
    EXPECT_EQ(result.out.find("warning"), std::string::npos);
    EXPECT_NE(ReadFile(err).find("\"title\" comes after its options"), std::string::npos);
}

TEST_F(CheckDocumentTest, VersionOfferIsRelativeToTheGivenVersion) {
    const struct {
        const char* version;
        const char* pending;
    } cases[] = {{"", "\"new_version_pending\": 1"},
                 {"--version 1.2.0.0", "\"new_version_pending\": 0"},
                 {"--version 1.3.0.0", "\"new_version_pending\": 0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const Result result =
            RunTool("check-document " + DataPath("sample.xml") + " --json " + c.version);
        EXPECT_NE(result.out.find(c.pending), std::string::npos);
        EXPECT_NE(result.out.find("\"announced_version\": \"1.2.0.0\""), std::string::npos);
    }
    // A minimal document with one item and an application version, run without --version, must
    // report no pending offer.
    const std::string plain =
        "<found>1</found><item></item><application>"
        "<version>1.1.4.1</version></application>";
    EXPECT_NE(
        RunTool("check-document --json " + Write(plain)).out.find("\"new_version_pending\": 0"),
        std::string::npos);
}

TEST_F(CheckDocumentTest, WarnsWhenFoundDisagreesWithTheItems) {
    const struct {
        const char* doc;
        const char* warning;  // nullptr: no warning at all
    } cases[] = {
        {"<found>2</found><item></item><item></item>", nullptr},
        {"<found>3</found><item></item>", "\"found\" is 3 but the document has 1 item(s)"},
        {"<found>1</found><item></item><item></item>", "the items beyond it are not shown"},
        {"<found>0</found><item></item>", "leaves the ring at its current size"},
        {"<item></item>", "no \"found\""},
        {"<found>1</found><item><text><color>ABC</color></text></item>",
         "\"color\" \"ABC\" is not six hexadecimal digits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        const Result result = RunTool("check-document " + Write(c.doc));
        EXPECT_EQ(result.exit_code, 0);
        // A null warning means the output must not contain "warning" anywhere.
        if (c.warning) {
            EXPECT_NE(result.out.find(c.warning), std::string::npos) << result.out;
        } else {
            EXPECT_EQ(result.out.find("warning"), std::string::npos) << result.out;
        }
    }
}

TEST_F(CheckDocumentTest, UnreadableFileOrBadArgumentsFail) {
    // A missing file, no path, an unknown option and an unknown command must each give a nonzero
    // exit.
    EXPECT_NE(RunTool("check-document " + dir_ + "/missing.xml").exit_code, 0);
    EXPECT_NE(RunTool("check-document").exit_code, 0);
    EXPECT_NE(RunTool("check-document " + DataPath("sample.xml") + " --bogus").exit_code, 0);
    EXPECT_NE(RunTool("no-such-command").exit_code, 0);
    // An empty file is an empty document, as the ticker would parse it.
    const Result empty = RunTool("check-document " + Write(""));
    EXPECT_EQ(empty.exit_code, 0);
    // An empty document still reports a headline_count of 10.
    EXPECT_NE(empty.out.find("headline_count: 10"), std::string::npos);
}

}  // namespace
