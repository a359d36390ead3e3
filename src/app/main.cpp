#include "app/EntryRoutine.h"

int main(int argc, char** argv)
{
    return RunVeltrane(argc, argv);
}
