// Settings files and their scripts as a user's data folder brings them: each case writes a
// data folder and a scenario and plays them through `woxhost run`, the whole add-on loaded
// as the host loads it.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "HostFixture.h"

namespace {

namespace fs = std::filesystem;

// Carries what one child run of woxhost hands back to a test. The observer script in the settings
// file writes its findings to observer.txt, the scenario reads that file and prints it, and the
// test searches output for the text. status stays -1 when the process could not be started or did
// not exit normally, so a check for 0 fails in both cases.
struct HostRun {
    int status = -1;
    std::string output;
};

// Gives each test its own temporary folder holding data, out and scenario.lua. Files and folders
// under data must be in place before Play, because the child process reads them while it runs.
class UserFilesInTheHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/woxuserfiles-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        fs::create_directories(dir_ + "/data");
    }
    void TearDown() override
    {
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not turn into a test failure.
        fs::remove_all(dir_, ec);
    }

    void DataFile(const std::string& name, const std::string& text) { woxtest::WriteRealFile(dir_ + "/data/" + name, text); }

    // Plays the scenario with the data folder; the driver's exit status and what it printed.
    HostRun Play(const std::string& scenario)
    {
        woxtest::WriteRealFile(dir_ + "/scenario.lua", scenario);
        // Standard error is joined to standard output, so that messages from either stream end up
        // in run.output, which the assertions print on failure.
        const std::string cmd = std::string(WOXHOST_PATH) + " run " + dir_ + "/scenario.lua --addon " +
                                WOX_MODULE_PATH + " --data " + dir_ + "/data --out " + dir_ + "/out 2>&1";
        HostRun run;
        FILE* p = popen(cmd.c_str(), "r");
        if (p == nullptr)
            return run;
        std::array<char, 4096> buf;
        size_t n;
        // The pipe is drained to its end before pclose, which waits for the child; a child blocked
        // on a full pipe would never finish.
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
            run.output.append(buf.data(), n);
        const int status = pclose(p);
        // pclose returns a wait status, not the exit code: an exit with 1 is typically 256 there
        // and WEXITSTATUS turns it back into 1. A child killed by a signal gives -1.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    // Wraps a Lua script in a small settings document with one material. CDATA lets the script use
    // < and & unescaped, but the script must not contain the sequence that closes CDATA.
    static std::string Blocks(const std::string& observer)
    {
        return "<?xml version=\"1.0\"?>\n<woxbuilder><materials>"
               "<material id=\"PLAIN\" shape=\"plane\" thickness=\"0.1\" height=\"0.2\"/></materials>"
               "<observer><![CDATA[\n" +
               observer + "\n]]></observer></woxbuilder>\n";
    }

    std::string dir_;
};

TEST_F(UserFilesInTheHost, ObserverScriptReachesThePlatformOnlyThroughTheHost)
{
    // The marker is a real path outside data and out. It can only appear if one of the observer's
    // touch commands is really run by the operating system.
    const std::string marker = dir_ + "/started-on-this-machine";
    // The raw string is interrupted twice to insert the marker path. Backslashes are doubled for
    // Lua, not for C++. os.exit must stop the script without ending the host, so the error after
    // it has to stay out of the report.
    DataFile("WoxbuilderBlocks.xml", Blocks(R"(
        local pipe, pipeMessage = io.popen('touch )" + marker + R"(')
        local status = os.execute('touch )" + marker + R"(')
        local name = os.tmpname()
        local found, requireMessage = pcall(require, 'socket')
        local lib, libMessage, why = package.loadlib('/usr/lib/x86_64-linux-gnu/liblua5.1.so.0', 'luaopen_base')
        local out = assert(io.open('c:\\woxout\\observer.txt', 'w'))
        out:write(tostring(pipe), '|', pipeMessage, '|', status, '|', name, '|', tostring(found), '|',
                  tostring(requireMessage:find('/usr/', 1, true)), '|', tostring(lib), '|', why)
        out:close()
        os.exit(7)
        error('not reached')
    )"));
    // start_addon runs the observer, so its file can be read right afterwards. The starts are
    // recorded in call order, io.popen before os.execute. The file written at quit shows that the
    // host was still able to shut down normally after os.exit.
    const HostRun run = Play(R"(
        wox.start_addon()
        local f = assert(io.open(wox.out_dir() .. '/observer.txt'))
        local seen = f:read('*a')
        f:close()
        print('OBSERVER ' .. seen)
        local started = wox.programs_started()
        wox.check(#started == 2, 'two program starts recorded: ' .. #started)
        wox.check(started[1].pipe == 'r' and started[2].pipe == '', 'a pipe, then a start that waits')
        wox.check(started[2].command:find('touch', 1, true) == 1, started[2].command)
        local report = table.concat(wox.report(), '\n')
        wox.check(report:find('os.exit: a script cannot end the host program', 1, true) ~= nil, report)
        wox.check(report:find('not reached', 1, true) == nil, report)
        wox.quit()
        local cfg = io.open(wox.config_dir() .. '/WoxbuilderMain.cfg', 'rb')
        wox.check(cfg ~= nil, 'the configuration file is written at quit')
        cfg:close()
    )");
    EXPECT_EQ(run.status, 0) << run.output;
    // The fields follow the order of out:write. The first nil is the refused pipe, -1 the result
    // of os.execute, and the nil after false means that require's message names no path under
    // /usr/.
    EXPECT_NE(run.output.find("OBSERVER nil|touch " + marker +
                              ": the program was not started (APIERR_NOTSUPPORTED)|-1|c:\\users\\woxuser\\appdata\\local"
                              "\\temp\\lua1.tmp|false|nil|nil|absent"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(marker)) << "a program ran on this machine";
    // The script saw a c: path for the same name; on disk it belongs under the folder passed as
    // --out.
    EXPECT_TRUE(fs::exists(dir_ + "/out/temp/lua1.tmp")) << "the temporary name lies in the run's own folder";
}

TEST_F(UserFilesInTheHost, AFolderIsNoFile)
{
    // A folder named like the custom settings file is not read as an empty document: the
    // plain file is read, and its observer finds that a folder cannot be run either.
    fs::create_directories(dir_ + "/data/WoxbuilderBlocks_custom.xml");
    // This folder lies in the data folder, which the script sees as c:\woxbuilder\data.
    fs::create_directories(dir_ + "/data/scripts.lua");
    // dofile raises, so it needs pcall, while io.open returns nil and a message. Only this file
    // contains the observer, so its text "plain file read" proves which settings file was loaded.
    DataFile("WoxbuilderBlocks.xml", Blocks(R"(
        local ok, message = pcall(dofile, 'c:\\woxbuilder\\data\\scripts.lua')
        local file, openMessage = io.open('c:\\woxbuilder\\data\\scripts.lua')
        local out = assert(io.open('c:\\woxout\\observer.txt', 'w'))
        out:write('plain file read|', tostring(ok), '|', message, '|', tostring(file), '|', openMessage)
        out:close()
    )"));
    // If the observer did not run, observer.txt is missing and the assert stops the scenario
    // before anything is printed.
    const HostRun run = Play(R"(
        wox.start_addon()
        local f = assert(io.open(wox.out_dir() .. '/observer.txt'))
        print('OBSERVER ' .. f:read('*a'))
        f:close()
    )");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("OBSERVER plain file read|false|cannot open c:\\woxbuilder\\data\\scripts.lua|nil|"
                              "c:\\woxbuilder\\data\\scripts.lua: is a folder, not a file"),
              std::string::npos)
        << run.output;
}

}  // namespace
