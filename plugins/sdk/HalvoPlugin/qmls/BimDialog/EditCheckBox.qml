import QtQuick 2.15
import QtQuick.Controls 2.15

// A check box drawn with the plug-in's images.
CheckBox {
    id: box
    indicator: Image {
        x: box.leftPadding
        y: (box.height - height) / 2
        source: box.checked ? "../images/checkbox_on.png" : "../images/checkbox_off.png"
    }
    contentItem: Text {
        leftPadding: box.indicator.width + 6
        verticalAlignment: Text.AlignVCenter
        color: "#e0e6ee"
        text: box.text
    }
}
