// A session manager for trying the reminder in a real X session (scripts/reminder_session.sh):
// it speaks XSMP through libSM as a desktop's session manager does, and asks its clients to end
// the session when told so. It writes the SESSION_MANAGER address to the file named by its
// argument, reads commands from standard input ("end": ask every client to end the session;
// "quit") and logs what the clients answer on standard output, one line each:
//   registered, interact-request, interact-done cancel=0|1, save-done, cancelled, ended.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One Client per accepted connection, made in NewClient and deleted in CloseConnection. conn stays
// null until the client registers. ending marks a save started by "end", and cancelled records a
// cancel asked for during interaction.
struct Client {
  SmsConn conn = nullptr;
  bool ending = false;
  bool cancelled = false;
};

// clients owns the Client objects. connections mirrors the open ICE connections as Watch reports
// them, and main polls these.
std::vector<Client*> clients;
std::vector<IceConn> connections;

void Log(const char* event) {
  std::printf("%s\n", event);
  std::fflush(stdout);
}

// Every registration is accepted with a fresh ID, and any previous ID is discarded.
Status RegisterClient(SmsConn conn, SmPointer data, char* previousId) {
  free(previousId);
  char* id = SmsGenerateClientID(conn);
  SmsRegisterClientReply(conn, id);
  free(id);
  static_cast<Client*>(data)->conn = conn;
  Log("registered");
  // A new client is first asked to save its state, with no interaction and no end.
  SmsSaveYourself(conn, SmSaveLocal, False, SmInteractStyleNone, False);
  return 1;
}

// Interaction is granted at once, with no queue of waiting clients.
void InteractRequest(SmsConn conn, SmPointer, int) {
  Log("interact-request");
  SmsInteract(conn);
}

// The cancel is only recorded here. It takes effect when the client's save-done arrives.
void InteractDone(SmsConn, SmPointer data, Bool cancelShutdown) {
  std::printf("interact-done cancel=%d\n", cancelShutdown ? 1 : 0);
  std::fflush(stdout);
  if (cancelShutdown) static_cast<Client*>(data)->cancelled = true;
}

// Saves requested by clients are ignored, while phase-2 requests are granted immediately.
void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void SaveYourselfPhase2Request(SmsConn conn, SmPointer) { SmsSaveYourselfPhase2(conn); }

// The success flag is ignored. Only ending and cancelled decide between completing a save,
// cancelling the shutdown, or telling the client to die.
void SaveYourselfDone(SmsConn conn, SmPointer data, Bool) {
  Client* client = static_cast<Client*>(data);
  Log("save-done");
  if (!client->ending) {
    SmsSaveComplete(conn);
    return;
  }
  client->ending = false;
  if (client->cancelled) {
    // Cleared so that a later "end" starts without a stale cancel.
    client->cancelled = false;
    SmsShutdownCancelled(conn);
    Log("cancelled");
  } else {
    SmsDie(conn);
    Log("ended");
  }
}

// The client is removed from clients before it is deleted, so the "end" loop never reaches a freed
// Client.
void CloseConnection(SmsConn conn, SmPointer data, int count, char** reasons) {
  SmFreeReasons(count, reasons);
  Client* client = static_cast<Client*>(data);
  std::erase(clients, client);
  delete client;
  IceConn ice = SmsGetIceConnection(conn);
  SmsCleanUp(conn);
  IceSetShutdownNegotiation(ice, False);
  IceCloseConnection(ice);
  Log("closed");
}

// Properties are never stored: those sent are freed at once, and any request gets an empty list
// back.
void SetProperties(SmsConn, SmPointer, int count, SmProp** props) {
  for (int i = 0; i < count; ++i) SmFreeProperty(props[i]);
  free(props);
}
void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
  for (int i = 0; i < count; ++i) free(names[i]);
  free(names);
}
void GetProperties(SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); }

// Every callback gets this connection's Client as manager_data, so each handler sees its own
// client's flags.
Status NewClient(SmsConn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**) {
  Client* client = new Client;
  clients.push_back(client);
  *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
          SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
          SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
          SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
  callbacks->register_client.callback = RegisterClient;
  callbacks->register_client.manager_data = client;
  callbacks->interact_request.callback = InteractRequest;
  callbacks->interact_request.manager_data = client;
  callbacks->interact_done.callback = InteractDone;
  callbacks->interact_done.manager_data = client;
  callbacks->save_yourself_request.callback = SaveYourselfRequest;
  callbacks->save_yourself_request.manager_data = client;
  callbacks->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
  callbacks->save_yourself_phase2_request.manager_data = client;
  callbacks->save_yourself_done.callback = SaveYourselfDone;
  callbacks->save_yourself_done.manager_data = client;
  callbacks->close_connection.callback = CloseConnection;
  callbacks->close_connection.manager_data = client;
  callbacks->set_properties.callback = SetProperties;
  callbacks->set_properties.manager_data = client;
  callbacks->delete_properties.callback = DeleteProperties;
  callbacks->delete_properties.manager_data = client;
  callbacks->get_properties.callback = GetProperties;
  callbacks->get_properties.manager_data = client;
  return 1;
}

// Every host is accepted.
Bool AcceptLocalHost(char*) { return True; }  // the session is this user's own test display

// Keeps connections in step with ICE, including connections closed inside callbacks while messages
// are processed.
void Watch(IceConn conn, IcePointer, Bool opening, IcePointer*) {
  if (opening) {
    connections.push_back(conn);
  } else {
    std::erase(connections, conn);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: xsmp_session ADDRESS-FILE\n");
    return 2;
  }
  char error[256];
  if (!SmsInitialize("paxtrel-test", "1.0", NewClient, nullptr, AcceptLocalHost, sizeof error,
                     error)) {
    std::fprintf(stderr, "SmsInitialize: %s\n", error);
    return 1;
  }
  int count = 0;
  IceListenObj* listeners = nullptr;
  if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
    std::fprintf(stderr, "IceListenForConnections: %s\n", error);
    return 1;
  }
  // Host-based authentication that accepts every host lets clients connect without authentication
  // data.
  for (int i = 0; i < count; ++i) IceSetHostBasedAuthProc(listeners[i], AcceptLocalHost);
  IceAddConnectionWatch(Watch, nullptr);
  // The network ID list is the value clients expect in SESSION_MANAGER. If the file cannot be
  // opened, nothing is written and the manager still runs.
  char* address = IceComposeNetworkIdList(count, listeners);
  if (FILE* f = std::fopen(argv[1], "w")) {
    std::fprintf(f, "%s\n", address);
    std::fclose(f);
  }
  free(address);

  std::string command;
  for (;;) {
    // A copy, because processing messages can close connections and change the vector through
    // Watch. fds holds standard input first, then the count listeners, then the connections of
    // this copy, in that order.
    const std::vector<IceConn> polled = connections;
    std::vector<pollfd> fds;
    fds.push_back({0, POLLIN, 0});
    for (int i = 0; i < count; ++i)
      fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
    for (IceConn c : polled) fds.push_back({IceConnectionNumber(c), POLLIN, 0});
    // A failed poll is simply retried. The timeout of -1 waits indefinitely.
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[0].revents) {
      char buffer[256];
      ssize_t n = read(0, buffer, sizeof buffer);
      // End of input or a read error ends the program, as "quit" does.
      if (n <= 0) return 0;
      command.append(buffer, size_t(n));
      // Input is buffered until a newline, so a partial command waits for the next read. Unknown
      // lines are dropped.
      for (size_t end; (end = command.find('\n')) != std::string::npos; command.erase(0, end + 1)) {
        const std::string line = command.substr(0, end);
        if (line == "quit") return 0;
        if (line == "end") {
          // Only registered clients are asked. Each one receives a shutdown save with any
          // interaction allowed, and its save-done then becomes "ended" or "cancelled".
          for (Client* c : clients) {
            if (!c->conn) continue;
            c->ending = true;
            SmsSaveYourself(c->conn, SmSaveBoth, True, SmInteractStyleAny, False);
          }
        }
      }
    }
    for (int i = 0; i < count; ++i) {
      if (!fds[1 + i].revents) continue;
      IceAcceptStatus status;
      IceConn conn = IceAcceptConnection(listeners[i], &status);
      if (!conn) continue;
      // The new connection is driven through its setup in place before the loop goes on.
      while (IceConnectionStatus(conn) == IceConnectPending)
        IceProcessMessages(conn, nullptr, nullptr);
    }
    for (size_t i = 0; i < polled.size(); ++i) {
      if (!fds[1 + count + i].revents) continue;
      // Skips a connection that an earlier step of this pass already closed, so it is never used
      // after closing.
      if (std::find(connections.begin(), connections.end(), polled[i]) == connections.end())
        continue;
      // On an I/O error the connection is closed without negotiating, and Watch drops it from
      // connections.
      if (IceProcessMessages(polled[i], nullptr, nullptr) == IceProcessMessagesIOError) {
        IceSetShutdownNegotiation(polled[i], False);
        IceCloseConnection(polled[i]);
      }
    }
  }
}
