#include "messages.h"

#include <utility>

namespace tarnwick {

Message messageOf(MessageId id, std::string text)
{
    const char* prompt = nullptr;
    auto buttons = MessageButtons::Ok;
    switch (id) {
    case MessageId::EnterExportPath:
        prompt = messages::kEnterExportPath;
        break;
    case MessageId::CreateExportFolder:
        prompt = messages::kCreateExportFolder;
        buttons = MessageButtons::YesNo;
        break;
    case MessageId::EnterCollectionPath:
        prompt = messages::kEnterCollectionPath;
        break;
    case MessageId::InvalidCollection:
        prompt = messages::kInvalidCollection;
        break;
    case MessageId::Finished:
        prompt = messages::kFinished;
        break;
    case MessageId::RunFailed:
    case MessageId::PathsNotStored:
        // No fixed prompt: the text says it all.
        return {id, std::move(text), MessageButtons::Ok, {}};
    }
    return {id, prompt, buttons, std::move(text)};
}

} // namespace tarnwick
