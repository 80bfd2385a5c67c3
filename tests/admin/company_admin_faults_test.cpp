// Creating, copying (whole or emptied), emptying, renumbering a company, making the test company
// and deleting unlisted companies for good, killed just before a chosen change to the disk: every
// table checks clean, the installation is as before or complete, a listed test company never
// holds a real name (read by an outside reader), and the next run puts right what the kill left
// and completes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "admin/companies.h"
#include "data/jtable.h"
#include "platform/os/paths.h"
#include "startup/parameter_tables.h"
#include "tests/admin/companies_support.h"
#include "tests/platform/dbf/faulty_disk.h"

namespace admin {
namespace {

namespace fs = std::filesystem;

struct Operation {
    const char* what;
    int32_t target;  // the company number the operation makes; 0 none
    std::function<bool()> run;
    int32_t removes = 0;  // the unlisted company it deletes for good
    // What the installation becomes before the operation, beyond the common fixture.
    std::function<void()> prepare = {};
};

std::vector<int32_t> listedNumbers() {
    std::vector<int32_t> numbers;
    for (const ListedCompany& c : listCompanies())
        numbers.push_back(c.number);
    return numbers;
}

// The files of a folder with their sizes, and what its tables hold as this engine reads them.
std::string folderState(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& f : fs::directory_iterator(folder))
        files.push_back(f.path());
    std::sort(files.begin(), files.end());
    std::string out;
    for (const fs::path& f : files) {
        out += f.filename().string() + " " + std::to_string(fs::file_size(f)) + "\n";
        if (rt::lower(f.extension().string()) == ".dbf") out += dbf::testing::tableState(f);
    }
    return out;
}

// The names of the customers of companies 1 and 2, and of no test company.
constexpr const char* kRealName = "Cliente ";

class CompanyAdminFaults : public testing::CompaniesTest {
  protected:
    void SetUp() override {
        CompaniesTest::SetUp();
        fixtures::makeEveryTable(GRAIZ + "base\\");
        fixtures::Company(1).everyTable().make();
        addCompany(1, "Uno");
        openCompany(1);
        // Enough rows to give the customer and account orders several index pages; an earlier
        // test company made when there were fewer.
        for (int i = 1; i <= 300; ++i) {
            const std::string account = "4300" + rt::strZero(i, 3);
            append(2, {{"NUMERO", rt::Value(i)},
                       {"NOMBRE", rt::Value(kRealName + std::to_string(i * 7 % 300))},
                       {"CUENTA", rt::Value(account)}});
            append(3, {{"CUENTA", rt::Value(account)}, {"TEXTO", rt::Value("Cuenta")}});
            if (i == 100) {
                data::GSERVIDORES->CERRAR();
                data::FEMPRESAS list;
                ASSERT_TRUE(makeTestCompany(nullptr, list, 1, "E"));
            }
        }
        append(4, {{"NUMERO", rt::Value(1)}, {"NOTAS", rt::Value("Factura")}});
        data::GSERVIDORES->CERRAR();
        data::GSERVIDORES.reset();
        fs::copy(companyDir(1), companyDir(2));
        addRow(2, "Dos");
        fs::copy(companyDir(1), companyDir(4));  // a deleted company
        scratch_ = root_.parent_path() / (root_.filename().string() + ".scratch");
        fs::create_directories(scratch_);
        pristine_ = root_.parent_path() / (root_.filename().string() + ".pristine");
        fs::copy(root_, pristine_, fs::copy_options::recursive);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(pristine_, ec);
        fs::remove_all(scratch_, ec);
        CompaniesTest::TearDown();
    }
    void reset(const Operation& op) {
        fs::remove_all(root_);
        fs::copy(pristine_, root_, fs::copy_options::recursive);
        if (op.prepare) op.prepare();
    }

    // The operation run on the installation as it was, in a child process killed just before
    // change n.
    void runKilled(const Operation& op, uint64_t n, const std::string& what) {
        reset(op);
        ASSERT_TRUE(dbf::testing::runKilledBefore(n, [&] {
            if (!op.run()) throw std::runtime_error("the operation failed");
        })) << what;
    }

    static std::vector<int32_t> listed() { return listedNumbers(); }
    // The list, then every entry of the root besides the fixed folders, with what the tables
    // of the companies an operation changes (1 and 2 are its sources) hold as this engine reads
    // them (tags included) and their other files. Only listed companies, without their hidden
    // files, when listedOnly.
    std::string installation(bool listedOnly) {
        std::string out;
        for (const Row& r : rows())
            out += std::to_string(r.number) + " " + r.name + " " + r.currency + "\n";
        const std::vector<int32_t> numbers = listed();
        std::vector<fs::path> entries;
        for (const fs::directory_entry& e : fs::directory_iterator(root_))
            entries.push_back(e.path());
        std::sort(entries.begin(), entries.end());
        for (const fs::path& entry : entries) {
            const std::string name = entry.filename().string();
            // Of the common folders, the names alone: what a failed run leaves there shows.
            if (name == "Comun" || name == "bin") {
                std::vector<std::string> names;
                for (const fs::directory_entry& f : fs::directory_iterator(entry))
                    names.push_back(f.path().filename().string());
                std::sort(names.begin(), names.end());
                out += name + ":";
                for (const std::string& n : names)
                    out += " " + n;
                out += "\n";
                continue;
            }
            if (name == "tmp" || name == "base" || name == "Modelos") continue;
            const int32_t number = companyNumberOfName(name);
            if (listedOnly && std::find(numbers.begin(), numbers.end(), number) == numbers.end())
                continue;
            out += name + "/\n";
            if (number == 1) continue;
            const auto files = [&] {
                std::vector<fs::path> paths;
                for (const fs::directory_entry& f : fs::directory_iterator(entry))
                    paths.push_back(f.path());
                std::sort(paths.begin(), paths.end());
                return paths;
            };
            // The tables are read first: the first open of a table of an interrupted batch
            // puts the whole batch back and removes its journals.
            std::map<fs::path, std::string> states;
            for (const fs::path& f : files())
                if (rt::lower(f.extension().string()) == ".dbf")
                    states[f] = dbf::testing::tableState(f);
            for (const fs::path& f : files()) {
                const std::string ext = rt::lower(f.extension().string());
                if (listedOnly && f.filename().string()[0] == '.') continue;
                // A table's "in use" mark ("2.g") is no data: a kill leaves it, and the next
                // open of that table rewrites it and its close removes it.
                if (ext == ".g") continue;
                if (ext == ".dbf")
                    out += f.filename().string() + ":" + states[f];
                else if (ext != ".cdx" && ext != ".fpt")
                    out += f.filename().string() + "\n";
            }
        }
        return out;
    }
    // The texts of every table of a company that hold a real name, as an outside reader finds
    // them.
    std::string realNames(int32_t number) {
        const dbf::testing::CommandResult r =
            dbf::testing::python(scratch_,
                                 "import glob, dbfread\n"
                                 "for f in sorted(glob.glob('" +
                                     companyDir(number).string() +
                                     "/*.[dD][bB][fF]')):\n"
                                     "    for r in dbfread.DBF(f, encoding='cp1252'):\n"
                                     "        for v in r.values():\n"
                                     "            if isinstance(v, str) and '" +
                                     kRealName +
                                     "' in v:\n"
                                     "                print(f, v.strip())\n");
        EXPECT_EQ(r.status, 0) << r.output;
        return r.output;
    }
    std::string realNamesInTestCompany() {
        const std::vector<int32_t> numbers = listed();
        if (std::find(numbers.begin(), numbers.end(), 950) == numbers.end()) return "";
        return realNames(950);
    }
    // The list and every indexed table of the company, by the engine's own check.
    void expectTablesSound(int32_t number, const std::string& what) {
        EXPECT_EQ(dbf::testing::dbfcheckProblems(root_ / "Comun" / "Empresas.dbf"), "") << what;
        if (!fs::exists(companyDir(number))) return;
        for (const fs::directory_entry& f : fs::directory_iterator(companyDir(number)))
            if (rt::lower(f.path().extension().string()) == ".dbf" &&
                fs::exists(dbf::siblingPath(f.path(), "cdx"))) {
                EXPECT_EQ(dbf::testing::dbfcheckProblems(f.path()), "") << what << ": " << f.path();
            }
    }
    // The rerun: what the kill left put right, leaving the installation as before or
    // complete, then the operation again when it had not counted.
    void rerun(const Operation& op, const std::string& what) {
        clearInterruptedWork(listed());
        const std::string now = installation(false);
        EXPECT_TRUE(now == before_ || now == after_) << what << ": put right into neither";
        if (now == before_) {
            ASSERT_TRUE(op.run()) << what;
        }
    }
    // The customers in the order of their number, as a program opening the company reads them.
    int64_t customersInOrder(int32_t number) {
        CompanyContextGuard guard;
        guard.enter(companyFolder(number));
        data::JTABLE& customers = data::GSERVIDORES->N(2);
        customers.SETORDER(1);
        int64_t n = 0;
        for (customers.GOTOP(); !customers.EOF_(); customers.SKIP())
            ++n;
        return n;
    }

    dbf::testing::FaultyDisk quiet_;  // counts nothing, spares the real disk its syncs
    fs::path pristine_;
    fs::path scratch_;
    std::string before_, after_;
};

const std::vector<Operation>& operations() {
    static const std::vector<Operation> ops = {
        {"create", 5,
         [] {
             data::FEMPRESAS list;
             return CREANUEVAEMPRESA(nullptr, 0, "Nueva", false, false, list, true, 5, rt::Date());
         }},
        {"copy", 5,
         [] {
             data::FEMPRESAS list;
             return CREANUEVAEMPRESA(nullptr, 1, "Copia", false, false, list, std::nullopt, 5,
                                     rt::Date());
         }},
        {"copy --empty", 5,
         [] {
             data::FEMPRESAS list;
             return CREANUEVAEMPRESA(nullptr, 1, "Vacia", true, true, list, std::nullopt, 5,
                                     rt::Date());
         }},
        {"empty in place", 2,
         [] {
             VACIAEMPRESA(2, true, rt::Date());
             return true;
         }},
        {"renumber", 7,
         [] {
             data::FEMPRESAS list;
             for (list.GOTOP(); list.get("NUMERO").asInt() != 2; list.SKIP()) {
             }
             return renumberCompany(list, 2, 7) == Renumbered::Done;
         }},
        {"test company", 950,
         [] {
             data::FEMPRESAS list;
             return makeTestCompany(nullptr, list, 1, "E");
         }},
        // The earlier test company deleted from the list, its folder still there: the new
        // one takes its place, or it stays as it was, never half made or listed unfinished.
        {"test company over a deleted one", 950,
         [] {
             data::FEMPRESAS list;
             return makeTestCompany(nullptr, list, 1, "E");
         },
         0,
         [] {
             data::FEMPRESAS list;
             for (list.GOTOP(); !list.EOF_(); list.SKIP())
                 if (list.get("NUMERO").asInt() == kTestCompany) list.DELETE();
             list.CLOSE();
         }},
        {"purge", 0, [] { return purgeUnlistedCompanies(listedNumbers()).kept.empty(); }, 4},
        // Company 2 deleted from the list, its folder kept: listed again with its flags beside
        // (the reindex mark in its folder, the program's first-run mark).
        {"recover", 2,
         [] {
             data::FEMPRESAS list;
             return recoverCompany(nullptr, list, 2, "Recuperada");
         },
         0,
         [] {
             data::FEMPRESAS list;
             for (list.GOTOP(); !list.EOF_(); list.SKIP())
                 if (list.get("NUMERO").asInt() == 2) list.DELETE();
             list.PACK();
             list.CLOSE();
         }},
    };
    return ops;
}

TEST_F(CompanyAdminFaults, KilledAnywhereTheInstallationIsAsBeforeOrCompleteAndTheRerunCompletes) {
    ASSERT_NE(realNames(1), "");
    for (const Operation& op : operations()) {
        // Its flags go before the listing by design: a kill between leaves them beside a company
        // still unlisted, for the next recovery to write again.
        if (std::string_view(op.what) == "recover") continue;
        reset(op);
        before_ = installation(false);
        const std::string listedBefore = installation(true);
        uint64_t changes = 0;
        std::vector<uint64_t> moves;
        {
            dbf::testing::FaultyDisk counting;
            ASSERT_TRUE(op.run()) << op.what;
            changes = counting.changes();
            moves = counting.folderMoves();
        }
        after_ = installation(false);
        const std::string listedAfter = installation(true);
        ASSERT_NE(after_, before_) << op.what;
        const int64_t customers = op.target ? customersInOrder(op.target) : 0;
        const std::string removed =
            op.removes ? folderState(pristine_ / companyDir(op.removes).filename()) : "";
        reset(op);
        const std::string earlierTestCompany =
            fs::exists(companyDir(kTestCompany)) ? folderState(companyDir(kTestCompany)) : "";
        // Points spread over the run, just before and after each folder moves, and every one
        // of its last changes, where the company is listed.
        std::vector<uint64_t> points;
        for (uint64_t i = 1; i <= 5; ++i)
            points.push_back(std::max<uint64_t>(1, changes * i / 6));
        for (uint64_t n : moves)
            if (n + 1 < changes) points.insert(points.end(), {n, n + 1});
        for (uint64_t n = changes > 5 ? changes - 4 : 1; n <= changes; ++n)
            points.push_back(n);
        std::sort(points.begin(), points.end());
        points.erase(std::unique(points.begin(), points.end()), points.end());
        for (uint64_t n : points) {
            const std::string what =
                std::string(op.what) + " killed before change " + std::to_string(n);
            runKilled(op, n, what);
            if (HasFatalFailure()) return;
            const std::string listedNow = installation(true);
            EXPECT_TRUE(listedNow == listedBefore || listedNow == listedAfter)
                << what << ": a listed company is not whole";
            if (op.target == kTestCompany) {
                EXPECT_EQ(realNamesInTestCompany(), "") << what;
                // An unlisted QUB950 is the earlier one as it was, or one a recovery refuses
                // and the next run removes.
                const std::vector<int32_t> numbers = listed();
                if (fs::exists(companyDir(kTestCompany)) &&
                    std::find(numbers.begin(), numbers.end(), kTestCompany) == numbers.end()) {
                    EXPECT_TRUE(!isWholeCompany(companyFolder(kTestCompany)) ||
                                folderState(companyDir(kTestCompany)) == earlierTestCompany)
                        << what << ": a recovery would list an unfinished test company";
                }
            }
            // What a recovery would find of a company being deleted: all of it or nothing.
            if (op.removes && fs::exists(companyDir(op.removes))) {
                EXPECT_EQ(folderState(companyDir(op.removes)), removed) << what;
            }
            expectTablesSound(op.target, what);
            rerun(op, what);
            EXPECT_TRUE(installation(false) == after_) << what << ": the rerun did not complete";
            if (n == points.back()) expectTablesSound(op.target, what + ", rerun");
            if (op.target) {
                EXPECT_EQ(customersInOrder(op.target), customers) << what;
            }
            if (HasFailure()) return;
        }
    }
}

// A company emptied in place, killed at points spread over its batch (which holds the company's
// parameters, the table every program reads first and read-only): with nothing else opening
// the company first, its next reading of the parameters (read-only) undoes the batch and reads
// them whole, and the tool's next run (what a killed run left put right, then the operation)
// completes.
TEST_F(CompanyAdminFaults, AfterAKilledEmptyingTheCompanyOpensAndTheToolsRerunCompletes) {
    const Operation& op = operations()[3];
    ASSERT_EQ(std::string(op.what), "empty in place");
    reset(op);
    const int64_t customers = customersInOrder(op.target);
    // The parameters as every program reads them first: read-only.
    auto readParameters = [&] {
        startup::ParameterTableFile table(
            [&] { return os::toWindows(companyDir(op.target) / "Param"); });
        return table.readRecords();
    };
    const auto parametersBefore = readParameters();
    ASSERT_TRUE(parametersBefore && !parametersBefore->empty());
    uint64_t changes = 0;
    {
        dbf::testing::FaultyDisk counting;
        ASSERT_TRUE(op.run());
        changes = counting.changes();
    }
    after_ = installation(false);
    ASSERT_EQ(customersInOrder(op.target), customers);  // emptying keeps the customers
    const auto parametersAfter = readParameters();
    const fs::path parameters = companyDir(op.target) / "Param.jnl";
    bool sawParameters = false;
    for (uint64_t n = 1; n < changes; n += std::max<uint64_t>(1, changes / 16)) {
        const std::string what =
            std::string(op.what) + " killed before change " + std::to_string(n);
        runKilled(op, n, what);
        if (HasFatalFailure()) return;
        sawParameters |= fs::exists(parameters);
        std::optional<std::vector<startup::ParameterRecord>> read;
        EXPECT_NO_THROW(read = readParameters()) << what;
        EXPECT_TRUE(read == parametersBefore || read == parametersAfter) << what;
        // Undone: no batch's mark is left (a journal of a batch that had committed, or changed
        // nothing yet, may be; a read-only open leaves it).
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(root_))
            EXPECT_NE(e.path().extension(), ".mrk") << what << ": " << e.path();
        EXPECT_EQ(customersInOrder(op.target), customers) << what;
        EXPECT_TRUE(clearInterruptedWork(listed()).empty()) << what;
        EXPECT_TRUE(op.run()) << what;
        EXPECT_TRUE(installation(false) == after_) << what << ": the rerun did not complete";
        if (HasFailure()) return;
    }
    EXPECT_TRUE(sawParameters);
}

TEST_F(CompanyAdminFaults, OutOfDiskSpaceNothingChangesAndTheNextRunCompletes) {
    for (const Operation& op : operations()) {
        if (op.removes) continue;  // needs no room
        reset(op);
        before_ = installation(false);
        std::vector<uint64_t> steps;
        {
            dbf::testing::FaultyDisk counting;
            ASSERT_TRUE(op.run()) << op.what;
            steps = counting.peakSteps();
        }
        after_ = installation(false);
        ASSERT_FALSE(steps.empty()) << op.what;
        for (size_t i = 0; i < steps.size(); i += std::max<size_t>(1, steps.size() / 4)) {
            reset(op);
            const std::string what =
                std::string(op.what) + " with room for " + std::to_string(steps[i] - 1) + " bytes";
            {
                dbf::testing::FaultyDisk full(0, steps[i] - 1);
                try {
                    EXPECT_FALSE(op.run()) << what;
                } catch (const std::exception&) {
                    // Refused either way: what matters is what it left.
                }
            }
            EXPECT_TRUE(installation(false) == before_) << what << ": changed";
            ASSERT_TRUE(op.run()) << what;
            EXPECT_TRUE(installation(false) == after_) << what << ": the next run differs";
            if (HasFailure()) return;
        }
    }
}

// A renumbering the disk has no room for says why: the copy names the full disk, and nothing
// sends the person away to try later as if the company were in use.
TEST_F(CompanyAdminFaults, ARenumberingWithoutRoomSaysTheDiskIsFull) {
    const auto renumber = std::find_if(operations().begin(), operations().end(),
                                       [](const Operation& op) { return op.target == 7; });
    ASSERT_NE(renumber, operations().end());
    reset(*renumber);
    before_ = installation(false);
    const size_t boxes = dialogs_.calls("box").size();
    {
        dbf::testing::FaultyDisk full(0, 4096);
        data::FEMPRESAS list;
        for (list.GOTOP(); list.get("NUMERO").asInt() != 2; list.SKIP()) {
        }
        EXPECT_EQ(renumberCompany(list, 2, 7), Renumbered::CopyFailed);
    }
    const std::vector<gui::ScriptedDialogs::Call> shown = dialogs_.calls("box");
    ASSERT_EQ(shown.size(), boxes + 1);
    EXPECT_NE(shown.back().text.find("NO_SE_HA_PODIDO_COPIAR_EMPRESA"), std::string::npos)
        << shown.back().text;
    EXPECT_NE(shown.back().text.find("MOTOR_DISCO_LLENO"), std::string::npos) << shown.back().text;
    EXPECT_TRUE(installation(false) == before_);
}

}  // namespace
}  // namespace admin
