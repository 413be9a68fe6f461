// The spine of the program: its entry routine, the two program-wide database objects and the
// exit routine that destroys them.
#pragma once

#include <string>

class TaskDatabase;
class TaskRecordset;

// The program's one connection and one record set, alive from start-up to the exit routine.
extern TaskDatabase* taskDatabase;
extern TaskRecordset* taskRecordset;

int ProgramEntry();
// The entry's steps up to the shown main window, without the message loop: the program as it
// starts for a user, for tests to drive. An empty directory is the executable's folder.
void StartProgram(const std::string& programDirectory = {});
void CreateDatabaseObjects();
void DestroyDatabaseObjects();
