// The pieces of the single-instance service that need no window: the names
// of the lock and of the local socket, the checks on the socket's folder,
// on a peer and on a received message, and a short probe that tells
// whether a running instance answers on a socket.
#pragma once

#include <cstddef>
#include <string>

// Topic of every connection between two instances.
extern const char kInstanceTopic[];
// Longest path (in bytes, without its NUL) a running instance accepts.
constexpr std::size_t kMaxReceivedPath = 4095;

// ".NORIX3-" + login + display + ".pid"; a "/" in either part becomes "_",
// so the name stays one file of the lock folder.
std::string InstanceLockName(const std::string &login, const std::string &display);

// The socket of the running instance: `prefdir` + "norix_" + login +
// display ("/" in login and display made "_"). The display is part of the
// name, as it is of the lock, so the instances of one user on two displays
// each keep their own socket.
std::string InstanceServiceName(const std::string &prefdir, const std::string &login,
                                const std::string &display);

// Checks one received message: the bytes must be a UTF-8 absolute path of
// at most kMaxReceivedPath bytes followed by exactly one NUL, the last
// byte. True with the path in `path`; false with the reason in `why`.
bool CheckReceivedPath(const void *data, std::size_t size, std::string *path, std::string *why);

// True when the process at the other end of the connected Unix socket `fd`
// runs under our own user id.
bool PeerIsSameUser(int fd);

// Makes the folder of the socket `path` fit to hold it: it must be a folder
// owned by us (it is then made accessible to us alone), the path must fit
// a socket address, and anything already at the path must be a socket of
// ours that nobody answers on (a left-over of an instance that ended
// without removing it). False with the reason in `why`.
bool PrepareServicePath(const std::string &path, std::string *why);

enum class ProbeAnswer {
  Nobody,    // no socket, or nobody listens on it
  Accepted,  // a running instance took the topic
  Refused,   // a running instance refused it (busy with a modal dialog)
  Silent,    // somebody listens but gave no answer in time
};

// Connects to the socket `path`, asks for the topic and hangs up again,
// waiting at most `ms` milliseconds for the answer.
ProbeAnswer ProbeInstance(const std::string &path, const std::string &topic, int ms);
