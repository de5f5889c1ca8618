// ZKSmartConsole: one batch job per run, chosen by a mode flag, then exit.
#include <chrono>
#include <string>
#include <thread>

#include <gflags/gflags.h>

#include "apps/console/CZKCSBimprojJob.h"
#include "apps/console/CZKCSOutlineCvt.h"
#include "apps/console/CZKCSTerrainJob.h"
#include "apps/console/CZKCSVxmJob.h"
#include "apps/console/ConsoleOutput.h"
#include "apps/console/TestImport.h"
#include "apps/console/UnigineImportMode.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/geomodel/CZKIMGeoModelConfig.h"

// The mode flags are tested in a fixed order in main, so with --test and --vxm_cvt both set only
// the test import runs.
DEFINE_bool(test, false, "是否开启测试");
DEFINE_bool(unigine_import, false, "是否开启unigine导入");
DEFINE_string(unigine_data_path, "", "unigine路径");
DEFINE_string(unigine_proj_id, "", "工程ID");
DEFINE_string(unigine_proj_center_pt, "", "工程中心点位置");
// Both limits are 0 unless given, and they reach the importer unchanged.
DEFINE_uint32(unigine_lmt_width, 0, "限制图片的宽度");
DEFINE_uint32(unigine_lmt_height, 0, "限制图片的高度");
DEFINE_bool(outline_mod, false, "是否开启转换概要模型");
DEFINE_bool(outline_mod_pattern, false, "是否按Mesh");
DEFINE_string(outline_mod_input, "", "概要模型转换输入文件");
DEFINE_string(outline_mod_output, "", "概要模型转换输出文件");
DEFINE_bool(terrain_cvt, false, "是否开启geotif生成地形");
DEFINE_string(terrain_input, "", "输入tif地形图片");
DEFINE_string(terrain_output_dir, "", "输出地形文件夹");
DEFINE_string(terrain_task_url, "", "taskurl");
DEFINE_string(terrain_task_id, "", "taskid");
DEFINE_bool(bimproj_upload, false, "是否开启上传vxm至bimproj");
DEFINE_string(bimproj_input, "", "输入json文件");
DEFINE_bool(vxm_cvt, false, "是否开启vxm模型转化上传");
DEFINE_string(vxm_id, "", "任务id");
DEFINE_string(vxm_appid, "", "appid");
DEFINE_string(vxm_secret, "", "secret");
DEFINE_string(vxm_url, "", "输入上传的url");
DEFINE_string(vxm_file, "", "输入vxm文件路径");
DEFINE_int32(vxm_cvt_type, 1, "1是分级加载，2是静态模型，3是DWG模型");
// The number is used directly as the lowest tile level of the import.
DEFINE_int32(vxm_cvt_option, 1, "1是效果优先，3是性能优先");
// Values other than 1 leave the upload route as it is.
DEFINE_int32(vxm_inner, 0, "标志内外网oss，用于加速文件上传");

namespace {

constexpr char kVersion[] = "2.0.2";
constexpr char kUsage[] =
    "usage：ZKSmartConsole --<mode> [--<flag>=<value> ...]\n"
    "  one mode per run, the first set of: --test, --unigine_import, --outline_mod, --terrain_cvt,\n"
    "  --bimproj_upload, --vxm_cvt; without a mode nothing is done";

// Checks the three texts the import cannot do without. Exit code 1 stands for missing parameters
// alone: RunUnigineImport returns nothing, so a failed import shows in the printed line while the
// code is 0.
int RunUnigineImportMode(const char* program)
{
    if (FLAGS_unigine_data_path.empty() || FLAGS_unigine_proj_id.empty() || FLAGS_unigine_proj_center_pt.empty()) {
        PrintLine("unigine import param undefine");
        return 1;
    }
    SUnigineImportArgs args;
    args.program = program;
    args.dataPath = FLAGS_unigine_data_path;
    args.projId = FLAGS_unigine_proj_id;
    args.centre = FLAGS_unigine_proj_center_pt;
    args.imageWidth = FLAGS_unigine_lmt_width;
    args.imageHeight = FLAGS_unigine_lmt_height;
    RunUnigineImport(args);
    return 0;
}

int RunBimprojMode()
{
    CZKCSBimprojJob job;
    if (job.RunBimprojJob(FLAGS_bimproj_input))
        return 0;
    // The job's own error text goes to standard output, unlike the outline and terrain modes,
    // which print a fixed line there and the reason on standard error.
    PrintLine(CZKTLStrTool::CvtWStrToAnsi(job.GetError()));
    return 1;
}

// Runs the package job and closes with one status line, succeeded or failed, after the running
// lines that the job printed itself.
int RunVxmMode()
{
    CZKCSVxmJob job;
    job.Init(FLAGS_vxm_id, FLAGS_vxm_appid, FLAGS_vxm_secret, FLAGS_vxm_url, FLAGS_vxm_inner);
    const bool done = job.RunVxmJob(FLAGS_vxm_file, FLAGS_vxm_cvt_type, FLAGS_vxm_cvt_option);
    // The 0 passed with a failure never appears, because PrintStatusLine writes progress for
    // running and succeeded alone.
    PrintLine(done ? job.PrintStatusLine(CZKCSVxmJob::kSucceeded, 100) : job.PrintStatusLine(CZKCSVxmJob::kFailed, 0));
    // The job runner reads the last line before the process goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    return done ? 0 : 1;
}

int RunOutlineMode()
{
    CZKCSOutlineCvt converter;
    if (converter.RunOutlineCvt(FLAGS_outline_mod_input, FLAGS_outline_mod_output, FLAGS_outline_mod_pattern))
        return 0;
    PrintLine("cvt outline mod error");
    PrintReason(converter.GetLastError());
    return 1;
}

int RunTerrainMode()
{
    CZKCSTerrainJob job;
    job.Init(FLAGS_terrain_task_url, FLAGS_terrain_task_id);
    const bool converted = job.RunTerrainJob(FLAGS_terrain_input, FLAGS_terrain_output_dir);
    // The database is released on success and failure alike, before the outcome is looked at.
    ZKSmartDB::FreeIDBDirector();
    if (converted)
        return 0;
    PrintLine("cvt terrain error");
    PrintReason(job.GetLastError());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    ZKIM::CZKIMGeoModelConfig::InitGeoModel();
    // Version and usage must be set before parsing, because gflags answers --version and --help
    // inside the parse call and ends the process there.
    gflags::SetVersionString(kVersion);
    gflags::SetUsageMessage(kUsage);
    // With false, gflags leaves the flags in argv instead of removing them; argv[0] stays the
    // program name that the engine import passes on.
    gflags::ParseCommandLineFlags(&argc, &argv, false);

    if (FLAGS_test) {
        RunTestImport();
        return 0;
    }
    if (FLAGS_unigine_import)
        return RunUnigineImportMode(argv[0]);
    if (FLAGS_outline_mod)
        return RunOutlineMode();
    if (FLAGS_terrain_cvt)
        return RunTerrainMode();
    if (FLAGS_bimproj_upload)
        return RunBimprojMode();
    if (FLAGS_vxm_cvt)
        return RunVxmMode();
    // A run without a mode counts as success and prints nothing.
    return 0;
}
