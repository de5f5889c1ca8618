#include "plugins/home/CProjectInfo.h"

namespace HalvoEditor {

void CProjectInfo::setTemplateContent(const QString& text) {
    if (text == m_info.templateContent) return;
    m_info.templateContent = text;
    emit templateContentChanged();
}

void CProjectInfo::LoadProjInfo(const SProjectInfoData& info, bool modifiable) {
    const bool templateChanged = info.templateContent != m_info.templateContent;
    m_info = info;
    if (modifiable != m_modifiable) {
        m_modifiable = modifiable;
        emit isModifyChanged();
    }
    if (templateChanged) emit templateContentChanged();
    emit projInfoChanged();
}

}  // namespace HalvoEditor
