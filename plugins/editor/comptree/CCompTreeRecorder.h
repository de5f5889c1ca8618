#pragma once

class QStandardItemModel;

namespace Terrix {

// Replays drag and group records for undo and redo, and follows removed and
// restored components, on the component tree model it is handed.
class CCompTreeRecorder {
public:
    void setModel(QStandardItemModel* model) { m_model = model; }
    QStandardItemModel* model() const { return m_model; }

private:
    QStandardItemModel* m_model = nullptr;
};

}  // namespace Terrix
