#pragma once

#include <stdexcept>
#include <string>

namespace tarnwick {

// The one way a failed service call is reported.
//
// Whatever fails below a conversion run (the file system, the collection reader, a counter that would
// overflow) throws a ServiceError whose message is ready to show to the user as it stands: it names
// what failed, the path involved and the system's reason, for instance
//   Could not write "/x/Title_1A.dvdid.xml": No space left on device
// Only the run's entry point (runConversion) catches it; everything in between lets it pass, so files
// and folders made before the failure stay as they are.
class ServiceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace tarnwick
