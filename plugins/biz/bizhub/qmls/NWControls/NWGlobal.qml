pragma Singleton
import QtQuick 2.7

// The font and text colour the business boxes and panels share.
QtObject {
    readonly property string fontFamily: "Noto Sans CJK SC"
    readonly property int fontSize: 14
    readonly property color textColor: "#ffffff"
}
