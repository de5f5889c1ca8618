pragma Singleton
import QtQuick 2.15

// Colours and font of the editor's components.
QtObject {
    // editor backgrounds
    property color eGlobalBackGround: "#282828"
    property color eBackGround: "#535353"
    property color eHoveredBackGround: "#606060"
    property color eSelectedBackGround: "#666666"
    property color eDisabledBackground: "#686868"
    // buttons and titles
    property color eBtnHovered: "#474747"
    property color eBtnSelected: "#2e2e2e"
    property color eTitleBtnActived: "#424242"
    property color eTitleText: "#a0a0a0"
    property color eTitleTextActived: "#ffffff"
    // text and borders
    property color eSelectedText: "#1473e6"
    property color eBorder: "#383838"
    property color ePlaceholderTextColor: "#b1b1b1"
    property color eTreeHover: "#454545"
    property color eTreeSelected: "#383838"
    property color ePressedBorderColor: "#666666"
    property color eHoverBorderColor: "#636363"
    // grids
    property color eGridBackGround: "#454545"
    property color eGridText: "#fefefe"
    property color tipTextColor: "#dba64b"
    property color eGridBtnBorder: "#636363"
    // dialogs
    property color eDialogTitle: "#ffffff"
    property color eDialogTitleText: "#010000"
    property color eDialogBackground: "#323232"
    property color eDialogBorder: "#1473e6"
    property color eDialogBtn: "#323232"
    property color eDialogBtnHovered: "#1682f6"
    property color eDialogBtnSelected: "#1473e6"
    property color eDialogBtnBorder: "#ffffff"
    property color eDialogBtnText: "#ffffff"
    // input fields
    property color eInputFieldBackGround: "#2a2a2a"
    property color eInputFieldBorder: "#3e3e3e"
    property color eInputFieldText: "#cdcdcd"
    property color eInputFieldTextInvalid: "red"
    property color eHandle: "#ffffff"
    property color eOpacityImgColor: "#d8d8d8"
    property color eDownCount: "#ff5454"
    // home page
    property color globalBackGround: "#b9bbbd"
    property color titleBackGround: "#2c2d2f"
    property color darkBackGround: "#212121"
    property color lightBackGround: "#6d6f71"
    property color simpleBackGround: "#494b4e"
    property color btnInActivedColor: "#b6b7b8"
    property color confirmBtnColor: "#ff6600"
    property color confirmBtnPressedColor: "#c44e00"
    property color cancleBtnColor: "#00c6c6"
    property color cancleBtnPreesedColor: "#069080"
    property color searchBoxBackGround: "#5d5b5f"
    property color progressColor: "#5ca8fc"
    property color textAreaBackGround: "#333537"
    // font and text
    property string fontFamily: "微软雅黑"
    property int fontWeight: Font.Normal
    property int textPixelSize: 14
    property color textColor: "#dddddd"
    property color eTextHighColor: "#00c7f5"
    property color splitColor: "#222222"
}
