#include "run_fixture.h"

#include "runs.h"

#include <sys/wait.h>

#include <cstdio>

namespace bypass {
namespace {

struct BatchResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class BatchProgram : public RunFixture {
  protected:
    BatchResult run(const std::string& arguments) {
        const std::string errFile = path("stderr.log");
        const std::string command = std::string(BATCH_PROGRAM) + " " + arguments + " 2>" + errFile;
        BatchResult result;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            ADD_FAILURE() << "cannot start " << command;
            return result;
        }
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            result.out.append(buffer, got);
        }
        int status = ::pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.err = read(errFile);
        std::filesystem::remove(errFile);
        return result;
    }

    // The report without its date and time lines, which differ between runs.
    static std::vector<std::string> withoutStamps(const std::string& report) {
        std::vector<std::string> all = lines(report);
        if (all.size() < 3) {
            return all;
        }
        return std::vector<std::string>(all.begin() + 2, all.end() - 1);
    }
};

TEST_F(BatchProgram, CompletedRunMatchesTheHeadlessHost) {
    BatchResult batch = run("--output " + path("batch.txt") +
                            " --values 3 --caps 2 --resistance 0.05 --start 5 --end 10 "
                            "--comments 'from the shell' --graph " +
                            path("graph.png") + " --legend " + path("legend.png"));
    EXPECT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_EQ(batch.err, "");

    internalInputs("3", "2", "0.05");
    host.setFieldText(Field::Text8, path("host.txt"));
    host.setFieldText(Field::Text9, "from the shell");
    host.frequencies = {5, 10, 0.0001};
    startRun(host);
    ASSERT_TRUE(host.messages.empty());

    EXPECT_EQ(withoutStamps(read(path("batch.txt"))), withoutStamps(read(path("host.txt"))));
    std::string expectedOut;
    for (const std::string& line : host.resultLines) {
        expectedOut += line + "\n";
    }
    EXPECT_EQ(batch.out, expectedOut);
    EXPECT_EQ(host.resultLines.size(), 5u);

    QImage graph(QString::fromStdString(path("graph.png")));
    EXPECT_EQ(graph.size(), host.canvases->graph.image().size());
    EXPECT_FALSE(QImage(QString::fromStdString(path("legend.png"))).isNull());
}

TEST_F(BatchProgram, ListRunWithTarget) {
    const std::string list = write("caps.txt", "startdata\n4,0.1,1.5,0.05\n2,10,2.5,0.01\n");
    BatchResult batch =
        run("--output " + path("r.txt") + " --list " + list + " --target 0.1 --step 0.01");
    EXPECT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_NE(read(path("r.txt")).find("Number of Capacitance Values =  2 "), std::string::npos);
}

TEST_F(BatchProgram, RefusedRunExitsOneAndLeavesNoFile) {
    BatchResult batch = run("--output " + path("r.txt") + " --values 1 --caps 1 --resistance 1");
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_EQ(batch.err, "Number of values must be 2 or more\n");
    EXPECT_EQ(batch.out, "");
    EXPECT_FALSE(std::filesystem::exists(path("r.txt")));

    batch = run("--output " + path("r.txt") + " --list " + path("absent.txt"));
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_NE(batch.err.find("No such file or directory"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path("r.txt")));
}

TEST_F(BatchProgram, UsageErrorsExitTwo) {
    for (const char* arguments :
         {"", "--values 3", "--output x --bogus 1", "--output x --start 9", "--output x --end 6",
          "--output x --step 1", "--output x --list a --values 3", "--output x --target 1",
          "--output"}) {
        BatchResult batch = run(arguments);
        EXPECT_EQ(batch.exitCode, 2) << arguments;
        EXPECT_NE(batch.err.find("usage:"), std::string::npos) << arguments;
    }
    BatchResult help = run("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--resistance"), std::string::npos);
}

} // namespace
} // namespace bypass
