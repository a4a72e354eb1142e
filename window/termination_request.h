#pragma once

#include <QObject>
#include <memory>

namespace tarnwick::window {

// Turns the operating system's polite request to end the program (SIGTERM or SIGHUP on a logout or
// from a service manager) into a Qt signal on the window thread, so that the window can close as if
// the user had closed it and the paths are stored.
class TerminationRequest : public QObject
{
    Q_OBJECT

public:
    explicit TerminationRequest(QObject* parent = nullptr);
    ~TerminationRequest() override;

signals:
    void requested();

private:
    struct Platform;
    std::unique_ptr<Platform> platform_;
};

} // namespace tarnwick::window
