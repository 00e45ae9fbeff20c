// A program that only links. The build links one folder's whole library
// into it with the libraries of the folders that folder may use, so a call
// into any other folder is an undefined reference and the build stops.
int main() { return 0; }
