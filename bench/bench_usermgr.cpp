// Permission check asked before every operator action: an operator with all
// camera rights on 4,000 cameras (48,000 rows), one counting query a check.

#include <benchmark/benchmark.h>

#include <memory>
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

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_pSite.reset();
    benchmark::Shutdown();
    return 0;
}
