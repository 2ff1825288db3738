// Temporary: replaced by the terminal front end.
int main() { return 0; }
