#pragma once
// A print queue of the test's own: a cupsd whose configuration, spool, socket and logs live in a
// folder of the build (never the machine's), with one cups-pdf queue whose PPD makes the whole
// A4 sheet printable, or all but a hardware margin of the same width on each side. Programs started
// while it lives reach it through CUPS_SERVER. cups-pdf only reads its settings from /etc/cups, so
// a settings file of this run (pointing the PDFs into the folder) is put there for the queue's
// life. cups-pdf runs as root, so the queue can only start for root; where it cannot start, why()
// says so and the test skips.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/byte_files.h"
#include "tests/support/command_output.h"

extern char** environ;

namespace testsupport {

class CupsQueue {
  public:
    // folder: a scratch folder of the build, emptied first; name: the queue's name; margin: the
    // printer's unprintable edge on each side, points.
    CupsQueue(const std::filesystem::path& folder, const std::string& name, int margin = 0)
        : folder_(folder), name_(name), margin_(margin) {
        start();
    }
    ~CupsQueue() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        if (!pdfSettings_.empty()) std::filesystem::remove(pdfSettings_, ec);
        if (hadServer_)
            ::setenv("CUPS_SERVER", oldServer_.c_str(), 1);
        else
            ::unsetenv("CUPS_SERVER");
    }
    CupsQueue(const CupsQueue&) = delete;
    CupsQueue& operator=(const CupsQueue&) = delete;

    bool ready() const { return why_.empty(); }
    const std::string& why() const { return why_; }
    const std::string& name() const { return name_; }

    // Waits until every job sent to the queue has left it and returns the PDF that cups-pdf wrote
    // since the last call; empty when none came in about a minute.
    std::filesystem::path nextPdf() {
        for (int tries = 0; tries < 600; ++tries) {
            const bool idle = commandOutput("lpstat -o '" + name_ + "' 2>/dev/null").empty();
            if (idle) {
                for (const auto& entry : std::filesystem::directory_iterator(folder_ / "out")) {
                    if (entry.path().extension() != ".pdf" || seen_.count(entry.path())) continue;
                    seen_.insert(entry.path());
                    return entry.path();
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }

    // The document of the queue's last job as the program sent it, before any filter: the
    // PDF whose words still read as text (cups-pdf's own PDF went through PostScript and keeps
    // only the glyphs' places). Call after nextPdf.
    std::filesystem::path lastJobFile() const {
        std::filesystem::path last;
        for (const auto& entry : std::filesystem::directory_iterator(folder_ / "spool")) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 1 && name[0] == 'd' && (last.empty() || entry.path() > last))
                last = entry.path();
        }
        return last;
    }

    // The scheduler's log, to show why a job did not come out.
    std::string log() const {
        return commandOutput("tail -n 40 '" + (folder_ / "log/error_log").string() + "'");
    }

  private:
    void start() {
        namespace fs = std::filesystem;
        if (::geteuid() != 0) return fail("cups-pdf runs only for root");
        for (const char* tool : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/bin/lpstat",
                                 "/usr/lib/cups/backend/cups-pdf"})
            if (!fs::exists(tool)) return fail(std::string(tool) + " is not installed");
        if (!fs::is_directory("/etc/cups")) return fail("/etc/cups is missing");
        std::error_code ec;
        fs::remove_all(folder_, ec);
        for (const char* sub : {"conf", "spool", "cache", "state", "log", "out", "tmp"})
            fs::create_directories(folder_ / sub);
        // The filters run as the scheduler's user, lp: they need the folders and a temp folder
        // they can write.
        for (const auto& dir : {folder_, folder_ / "conf", folder_ / "spool", folder_ / "cache",
                                folder_ / "state", folder_ / "log", folder_ / "out"})
            fs::permissions(dir, fs::perms(0755));
        fs::permissions(folder_ / "tmp", fs::perms(01777));
        const std::string socket = (folder_ / "cups.sock").string();
        if (socket.size() >= sizeof(sockaddr_un{}.sun_path))
            return fail("the socket path " + socket + " is too long");

        const std::string d = folder_.string();
        write(folder_ / "conf/cupsd.conf",
              "Listen " + socket +
                  "\nLogLevel debug\nPreserveJobFiles Yes\nWebInterface No\nBrowsing "
                  "No\nDefaultAuthType None\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                  "  </Limit>\n</Policy>\n");
        write(folder_ / "conf/cups-files.conf",
              "ServerRoot " + d + "/conf\nRequestRoot " + d + "/spool\nCacheDir " + d +
                  "/cache\nStateDir " + d + "/state\nTempDir " + d + "/tmp\nAccessLog " + d +
                  "/log/access_log\nErrorLog " + d + "/log/error_log\nPageLog " + d +
                  "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n");
        write(folder_ / "a4.ppd", a4Ppd(margin_));
        // A name of this run, so that two runs side by side never share cups-pdf's settings.
        const std::string device = "qubprueba" + std::to_string(::getpid());
        pdfSettings_ = fs::path("/etc/cups") / ("cups-pdf-" + device + ".conf");
        // Label 1: every PDF is named after its job number too. Jobs named after the second
        // they start in (the suite's own job names) would otherwise overwrite each other's PDF.
        write(pdfSettings_, "Out " + d + "/out\nAnonDirName " + d + "/out\nSpool " + d +
                                "/spool-pdf\nLog " + d + "/log\nGSTmp " + d +
                                "/tmp\nUserUMask 0022\nAnonUMask 0022\nLabel 1\n");

        const std::string conf = (folder_ / "conf/cupsd.conf").string();
        const std::string files = (folder_ / "conf/cups-files.conf").string();
        std::vector<std::string> args{"/usr/sbin/cupsd", "-f", "-c", conf, "-s", files};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = (folder_ / "log/cupsd.out").string();
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            pid_ = -1;
            return fail("cupsd did not start");
        }

        if (const char* old = std::getenv("CUPS_SERVER")) {
            hadServer_ = true;
            oldServer_ = old;
        }
        ::setenv("CUPS_SERVER", socket.c_str(), 1);
        bool running = false;
        for (int tries = 0; tries < 100 && !running; ++tries) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            running =
                commandOutput("lpstat -r 2>/dev/null").find("is running") != std::string::npos;
            if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!running)
            return fail("cupsd did not answer on " + socket + ": " +
                        commandOutput("cat '" + out + "'"));
        // Poppler's PostScript keeps the job's TrueType fonts as they are; Ghostscript's would
        // redraw them as Type 3 fonts.
        const std::string added = commandOutput(
            "lpadmin -p '" + name_ + "' -E -o pdftops-renderer-default=pdftops -v 'cups-pdf:/" +
            device + "' -P '" + (folder_ / "a4.ppd").string() + "' 2>&1 && lpstat -p '" + name_ +
            "' 2>&1");
        if (added.find("enabled") == std::string::npos)
            return fail("the queue could not be added: " + added);
    }

    void fail(const std::string& why) { why_ = "CUPS cannot start here: " + why; }

    static void write(const std::filesystem::path& file, const std::string& text) {
        testsupport::writeBytes(file, text);
    }

    // A PostScript printer of A4 only, printable up to `margin` points from every edge.
    static std::string a4Ppd(int margin) {
        const std::string m = std::to_string(margin);
        const std::string area =
            m + " " + m + " " + std::to_string(595 - margin) + " " + std::to_string(842 - margin);
        return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
               "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
               "*PCFileName: \"QUBA4.PPD\"\n*Manufacturer: \"Generic\"\n"
               "*Product: \"(A4)\"\n*ModelName: \"A4 PDF\"\n"
               "*ShortNickName: \"A4 PDF\"\n*NickName: \"A4 PDF\"\n"
               "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n"
               "*DefaultColorSpace: RGB\n*FileSystem: False\n*Throughput: \"1\"\n"
               "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
               "*HWMargins: " +
               m + " " + m + " " + m + " " + m +
               "\n"
               "*OpenUI *PageSize/Page Size: PickOne\n*OrderDependency: 100 AnySetup *PageSize\n"
               "*DefaultPageSize: A4\n"
               "*PageSize A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
               "*CloseUI: *PageSize\n"
               "*OpenUI *PageRegion: PickOne\n*OrderDependency: 100 AnySetup *PageRegion\n"
               "*DefaultPageRegion: A4\n"
               "*PageRegion A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
               "*CloseUI: *PageRegion\n"
               "*DefaultImageableArea: A4\n*ImageableArea A4: \"" +
               area +
               "\"\n"
               "*DefaultPaperDimension: A4\n*PaperDimension A4: \"595 842\"\n";
    }

    std::filesystem::path folder_;
    std::string name_;
    int margin_ = 0;
    std::string why_;
    pid_t pid_ = -1;
    std::filesystem::path pdfSettings_;
    bool hadServer_ = false;
    std::string oldServer_;
    std::set<std::filesystem::path> seen_;
};

}  // namespace testsupport
