#pragma once

#include <QString>

// The numbers by which the dial-up layer reports failures: those of the dial-up service that it
// stands in for, so that callers tell them apart the same way.
namespace dialup {

enum Error : int {
    NoError = 0,
    FileNotFound = 2,
    AccessDenied = 5,
    InvalidHandle = 6,
    NotSupported = 50,
    InvalidName = 123,
    AlreadyExists = 183,
    PortAlreadyOpen = 602,
    CannotOpenPhonebook = 621,
    EntryNotFound = 623,
    CannotWritePhonebook = 624,
    PortDisconnected = 629,
    UserDisconnected = 631,
    RequestTimeout = 638,
    DeviceError = 651,
    AuthenticationFailure = 691,
    ProtocolNotConfigured = 731,
};

// The dial states that a dial passes, in the order it passes them.
enum State : int {
    OpenPort = 0,
    PortOpened = 1,
    ConnectDevice = 2,
    DeviceConnected = 3,
    AllDevicesConnected = 4,
    Authenticate = 5,
    Authenticated = 14,
    Projected = 18,
    Connected = 0x2000,
    Disconnected = 0x2001,
};

// The text of a number the layer reports; empty for any other number.
QString errorText(int number);

} // namespace dialup
