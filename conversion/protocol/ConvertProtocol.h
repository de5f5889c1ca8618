#pragma once

// The keys and values that cross between the conversion client and the
// converter program.
#include <QLatin1String>
#include <QString>

namespace ConvertProtocol {

// Members of the converter's one command-line argument.
inline const QLatin1String kToken("token");
inline const QLatin1String kServerAddr("serverAddr");
inline const QLatin1String kSessionName("sessionName");
inline const QLatin1String kCookies("cookies");

// Marker keys, in the order both sides test them; the first present one names
// the kind of a request or reply.
inline const QLatin1String kConvertVxm("convertVxm");
inline const QLatin1String kConvertZkg("convertZkg");
inline const QLatin1String kConvertDwg("convertDwg");
inline const QLatin1String kConvertFBX("convertFBX");

inline const QLatin1String kUid("uid");
inline const QLatin1String kVxmFile("vxmFile");
inline const QLatin1String kDwgFile("dwgFile");
inline const QLatin1String kFbxFile("fbxFile");
inline const QLatin1String kLevelModel("levelModel");
inline const QLatin1String kLevelPerformanceFirst("levelPerformanceFirst");
inline const QLatin1String kBimGuid("bimGuid");
inline const QLatin1String kCompGuid("compGuid");
inline const QLatin1String kOutlineModel("outlineModel");
inline const QLatin1String kAsComp("asComp");
inline const QLatin1String kConvertState("convertState");
inline const QLatin1String kGltfFile("gltfFile");
// Why a conversion failed, in a final failed reply; absent otherwise.
inline const QLatin1String kReason("reason");

// Members of one entry of a native-model reply's "gltfFile" array.
inline const QLatin1String kVxmGuid("vxmGuid");
inline const QLatin1String kVxmPath("vxmPath");
inline const QLatin1String kChilds("childs");

// Values of "convertState".
enum class ConvertState : int {
    Waiting = 0,
    Converting = 1,
    Converted = 2,
    ConvertFailed = 3,
    StateCount = 4,
};

// A final state ends the conversion: nothing follows it.
inline bool isFinalState(int state) {
    return state == int(ConvertState::Converted) || state == int(ConvertState::ConvertFailed);
}

// Session names (the uid of a conversion or the component GUID) name the
// converter's local server and a folder of its data: one path segment, never
// "." or "..". Qt reads a server name holding "/" as a socket file path.
bool isValidSessionName(const QString& name);

// The local server of the converter serving sessionName: the socket named
// after the session in this user's runtime folder, where nobody else can take
// the name. Empty, with the reason, when the user has no such folder.
QString converterServerName(const QString& sessionName, QString& reason);

}  // namespace ConvertProtocol
