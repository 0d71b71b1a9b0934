#ifndef TESSEL_NETWORK_ADDRESSES_H
#define TESSEL_NETWORK_ADDRESSES_H

#include <QString>

namespace tessel {

// Whether kiosks on the local network can reach this machine at the given
// address: an IPv4 address held by a network interface that is up and
// running, not a loopback interface, and not a link-local (169.254.x.x)
// address that the machine gave itself for want of a network. Answered from
// the machine's network interfaces; runs no program.
bool IsUsableNetworkAddress(const QString& strAddress);

} // namespace tessel

#endif
