// Nothing to run: linked with the whole of one layer and only the layers below it, so a call up
// the layers fails the build.
int main() { return 0; }
