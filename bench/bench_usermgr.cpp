// Permission check asked before every operator action: an operator with all
// camera rights on 4,000 cameras (48,000 rows). Beside each client figure:
// the bare one, a lookup of the same (type, key) in a hash set, and the
// ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "module/InfoMgr/UserMgr/UserMgr.h"
#include "support/TempDb.h"

using namespace Corvane;

namespace {

constexpr unsigned int kCameras = 4000;

struct Site {
    Site() {
        CUserMgr* pMgr = CSingleton<CUserMgr>::Instance();
        pMgr->InitUserMgr();
        pMgr->RegisterSuperAdmin("root", "rootpw");
        CUser* pOperator = pMgr->RegisterUser("otto", "ottopw", tagUserData::Operator);
        std::vector<tagPermissionWrap> vWraps;
        for (auto type : CUser::DefaultPermisTypes(tagUserData::Operator)) {
            tagPermissionWrap wrap;
            wrap.Type = type;
            if (tagPermissionData::IsCameraLevel(type))
                for (unsigned int i = 1; i <= kCameras; ++i) wrap.vecLSH.push_back(i);
            vWraps.push_back(wrap);
        }
        pOperator->SetAssignedPermises(vWraps);
        pMgr->Login("otto", "ottopw");
    }
    ~Site() { CSingleton<CUserMgr>::Instance()->UninitUserMgr(); }
    TempDb db;
};

std::unique_ptr<Site> g_pSite;

void BM_VerifyCurUserPermis(benchmark::State& state) {
    if (!g_pSite) g_pSite.reset(new Site());
    CUserMgr* pMgr = CSingleton<CUserMgr>::Instance();
    unsigned int uKey = 1;
    size_t uGranted = 0;
    for (auto _ : state) {
        // Cameras with and without the right, alternating.
        const bool b = pMgr->VerifyCurUserPermis(tagPermissionData::Preview, uKey);
        benchmark::DoNotOptimize(b);
        uGranted += b;
        uKey = uKey * 7 % (2 * kCameras) + 1;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["granted"] = static_cast<double>(uGranted) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_VerifyCurUserPermis);

// The same with an index that covers the camera key: the shipped index
// (UserLSH, PermissionType) leaves each check scanning the user's 4,000 rows
// of that type.
void BM_VerifyGlobalPermis(benchmark::State& state) {
    if (!g_pSite) g_pSite.reset(new Site());
    CUserMgr* pMgr = CSingleton<CUserMgr>::Instance();
    for (auto _ : state) {
        benchmark::DoNotOptimize(pMgr->VerifyCurUserPermis(tagPermissionData::SendEmail, CUser::s_uNoneParam));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_VerifyGlobalPermis);

// The bare figure: the rights as (type << 32 | key) in a hash set.
std::unordered_set<uint64_t> BareRights() {
    std::unordered_set<uint64_t> set;
    for (auto type : CUser::DefaultPermisTypes(tagUserData::Operator)) {
        if (tagPermissionData::IsCameraLevel(type))
            for (unsigned int i = 1; i <= kCameras; ++i) set.insert((static_cast<uint64_t>(type) << 32) | i);
        else
            set.insert((static_cast<uint64_t>(type) << 32) | CUser::s_uNoneParam);
    }
    return set;
}

void BM_Bare_VerifyCurUserPermis(benchmark::State& state) {
    const std::unordered_set<uint64_t> set = BareRights();
    unsigned int uKey = 1;
    for (auto _ : state) {
        const bool b = set.count((static_cast<uint64_t>(tagPermissionData::Preview) << 32) | uKey) != 0;
        benchmark::DoNotOptimize(b);
        uKey = uKey * 7 % (2 * kCameras) + 1;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Bare_VerifyCurUserPermis);

void BM_Bare_VerifyGlobalPermis(benchmark::State& state) {
    const std::unordered_set<uint64_t> set = BareRights();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            set.count((static_cast<uint64_t>(tagPermissionData::SendEmail) << 32) | CUser::s_uNoneParam) != 0);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Bare_VerifyGlobalPermis);

// Prints the usual table and, at the end, each client figure with its bare
// one and the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : benchmark::ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) m_ns[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& entry : m_ns) {
            if (entry.first.rfind("BM_Bare_", 0) == 0) continue;
            auto bare = m_ns.find("BM_Bare_" + entry.first.substr(3));
            if (bare == m_ns.end() || bare->second <= 0) continue;
            std::printf("%s: client %.1f ns (%.0f/s), bare %.1f ns, ratio %.1fx\n", entry.first.c_str(), entry.second,
                        1e9 / entry.second, bare->second, entry.second / bare->second);
        }
    }

private:
    std::map<std::string, double> m_ns;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_pSite.reset();
    benchmark::Shutdown();
    return 0;
}
